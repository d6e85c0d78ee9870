/*
 * Keeps file and manager pairs in one shared queue that exchanges rows with a single record
 * buffer, so the lock has to cover the buffer as well as the queue. Registering, removing and
 * finding also hold a RuntimeErrorGuard, which puts the caller's error state back when they
 * return.
 */
#include "files/file_registry.h"

#include <mutex>

#include "files/runtime_error_guard.h"
#include "platform/core/error_state.h"
#include "platform/core/queue.h"
#include "platform/storage/file.h"

namespace quillet {
namespace {

const qor::QueueKey kByLabel{1};

struct Registry {
  std::mutex mutex;
  RegistryEntry entry;
  // Declared after entry because it is built with that record's address.
  qor::Queue queue{qor::RecordLayout::Of<RegistryEntry>()
                       .add("FILELABEL", &RegistryEntry::FILELABEL)
                       .add("FILEMANAGER", &RegistryEntry::FILEMANAGER),
                   &entry};
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::int32_t FileLabelOf(const qor::File& file) { return file.label(); }

void RegisterFileManager(qor::File& file, FileManager& manager) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const RuntimeErrorGuard keep;
  registry.entry = RegistryEntry{FileLabelOf(file), &manager};
  qor::ADDqueuekey(registry.queue, kByLabel);
}

void UnregisterFileManager(qor::File& file, FileManager& manager) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const RuntimeErrorGuard keep;
  // Both label and manager must match, so another manager of the same file stays registered.
  // Returning right after the delete means the shifted row numbers no longer matter.
  for (int n = 1; n <= qor::RECORDSqueue(registry.queue); ++n) {
    qor::GETqueueptr(registry.queue, n);
    if (registry.entry.FILELABEL == FileLabelOf(file) && registry.entry.FILEMANAGER == &manager) {
      qor::DELETEqueue(registry.queue);
      return;
    }
  }
}

FileManager* FindFileManager(const qor::File& file) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const RuntimeErrorGuard keep;
  // The label in the buffer is the search value. FILEMANAGER is not reset, so the error code alone
  // tells a hit from a miss.
  registry.entry.FILELABEL = FileLabelOf(file);
  qor::GETqueuekey(registry.queue, kByLabel);
  if (qor::ERRCODE() != 0) return nullptr;
  return registry.entry.FILEMANAGER;
}

int RegisteredFileManagers() {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  return qor::RECORDSqueue(registry.queue);
}

void EmptyFileRegistry() {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  qor::FREEqueue(registry.queue);
}

}  // namespace quillet
