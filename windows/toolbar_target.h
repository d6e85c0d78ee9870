// ToolbarTarget: an object of a window that can take over the window's toolbar.
#pragma once

#include <cstdint>

namespace quillet {

class WindowController;

// The operations a Toolbar router asks of a registered target, in slot order. All run on
// the window's thread.
class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;
  // Shows the toolbar buttons this target uses.
  virtual void ShowButtons() = 0;
  // Takes over the toolbar unconditionally.
  virtual void Claim() = 0;
  // Takes over the toolbar when it wants to (for example when its control is visible on
  // the selected tab); true when it did.
  virtual bool TryClaim() = 0;
  // Handles an accepted toolbar control. `navRequest` is the window's navigation request
  // variable (may be null), `window` the window controller.
  virtual void OnToolbarEvent(std::int32_t* navRequest, WindowController& window) = 0;
};

}  // namespace quillet
