// Toolbar: routes the accepted controls of a window's toolbar to one current target.
//
// Objects of a window that can use the toolbar register as targets with an id; one of
// them is current (the entry in LIST's record buffer). The window controller sets the
// router up (AttachToolbar), hands it every accepted control (RouteAccepted), lets it
// pick a new target when a tab sheet changes its selection (PickTarget(0)) and tears it
// down. The router does not own its targets. Used on the window's thread only.
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "windows/toolbar_target.h"

namespace quillet {

class WindowController;

// The control number of the toolbar's recall button: accepting it recalls the focused
// field's history copy (WindowController::OnAccepted).
inline constexpr qor::ControlId kToolbarRecallButton = 2011;

// A record of the LIST queue.
struct ToolbarEntry {
  std::int32_t ID = 0;
  ToolbarTarget* ITEM = nullptr;
};

class Toolbar {
 public:
  Toolbar() = default;
  Toolbar(const Toolbar&) = delete;
  Toolbar& operator=(const Toolbar&) = delete;
  // Disposes of LIST if Teardown was never called.
  virtual ~Toolbar();

  // --- Virtual operations, in slot order ---------------------------------------------

  // Asks the current target to show its buttons; nothing without one.
  virtual void ShowTargetButtons();
  // Disposes of LIST (no target is current then); without one it does nothing.
  virtual void Teardown();
  // Passes an accepted control to the current target's OnToolbarEvent. Nothing when no
  // target is registered or none has been made current yet.
  virtual void RouteAccepted(std::int32_t* navRequest, WindowController& window);

  // --- Non-virtual -------------------------------------------------------------------

  // Creates LIST with an empty buffer (no current target). A second Setup starts over.
  void Setup();
  // id not 0: makes the target with that id current and lets it Claim the toolbar;
  // nothing when no target has the id. id 0: asks every target, in registration order,
  // to TryClaim (each one is asked); the last that said yes becomes current; when none
  // did, the current target stays.
  void PickTarget(std::int32_t id);
  // Registers `target` under `id` at the end of LIST; the current target does not change.
  // Ignored before Setup or for a null target.
  void AddTarget(std::int32_t id, ToolbarTarget* target);
  // The current target, null when none.
  ToolbarTarget* Current() const { return current_.ITEM; }

  // --- Fields ------------------------------------------------------------------------

  qor::Queue* LIST = nullptr;  // the registered targets; its buffer is the current one

 private:
  ToolbarEntry current_;  // the record buffer of LIST
};

}  // namespace quillet
