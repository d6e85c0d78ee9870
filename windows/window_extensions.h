// The optional parts a window controller drives without owning them: file-drop
// handlers, a translator and a window resizer. Each interface holds exactly the
// operations the controller calls; all run on the window's thread.
#pragma once

#include <cstdint>

namespace quillet {

// A handler of files dropped on the window.
class FileDropHandler {
 public:
  // Reacts to the window's current event.
  virtual void HandleEvent() = 0;
  // Follows a window refresh; `force` is the refresh's force (non-zero: forced).
  virtual void Reset(std::uint8_t force) = 0;
  // Releases what the handler holds; called once from the controller's Teardown.
  virtual void Release() = 0;

 protected:
  ~FileDropHandler() = default;
};

// Translates the texts of a window's controls.
class WindowTranslator {
 public:
  // Translates the window with this number; 0 is the current (target) window.
  virtual void TranslateWindow(std::int32_t window) = 0;

 protected:
  ~WindowTranslator() = default;
};

// What the controller needs of the window resizer attached to it: the resizer is set up
// by the window's owner and torn down by the controller.
class AttachedResizer {
 public:
  virtual void Teardown() = 0;

 protected:
  ~AttachedResizer() = default;
};

}  // namespace quillet
