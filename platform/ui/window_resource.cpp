/*
 * Keeps one process-wide map from resource name to a pointer at the caller's object; nothing is
 * copied, so a lookup hands back the very object that was registered.
 */
#include "platform/ui/window_resource.h"

#include <map>
#include <mutex>

namespace qor {

namespace {
struct Registry {
  std::mutex mutex;
  // The transparent comparison lets find take a string_view directly.
  std::map<std::string, const WindowResource*, std::less<>> byName;
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

void RegisterWindowResource(const WindowResource& resource) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.byName[resource.name] = &resource;
}

const WindowResource* FindWindowResource(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

}  // namespace qor
