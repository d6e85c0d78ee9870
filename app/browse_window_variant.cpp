/*
 * Turns the edit option into a window resource's name: without buttons the plain window's,
 * otherwise that of a variant, which is registered only if its name is new.
 */
#include "app/browse_window_variant.h"

#include <memory>

#include "platform/ui/window_resource.h"

namespace quillet {

std::vector<BrowseWindowButton> BrowseWindowButtons(const ProgramOptions& options) {
  std::vector<BrowseWindowButton> buttons;
  if (options.edit != EditMode::None) {
    buttons.push_back({browse_window::Insert, "&Insert"});
    buttons.push_back({browse_window::Change, "&Change"});
    buttons.push_back({browse_window::Delete, "&Delete"});
  }
  return buttons;
}

std::string BrowseWindowResourceFor(const ProgramOptions& options) {
  const std::vector<BrowseWindowButton> buttons = BrowseWindowButtons(options);
  if (buttons.empty()) return std::string(kBrowseWindow);
  qor::WindowResource variant = BrowseWindowWithButtons(buttons);
  // The name is the lookup key, so variants with different buttons need different names; on a
  // match the copy just built is dropped.
  if (const qor::WindowResource* known = qor::FindWindowResource(variant.name)) return known->name;
  // The registry keeps a reference: each variant made lives as long as the program.
  static std::vector<std::unique_ptr<qor::WindowResource>> variants;
  // Stored before it is registered, as the local dies on return; the pointers keep earlier
  // variants at their addresses when the vector grows.
  variants.push_back(std::make_unique<qor::WindowResource>(std::move(variant)));
  qor::RegisterWindowResource(*variants.back());
  return variants.back()->name;
}

}  // namespace quillet
