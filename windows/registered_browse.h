// RegisteredBrowse: what a window controller asks of a browse list registered with it.
//
// The browse list (browse/) implements these operations; the controller calls them on
// the window's thread, between two events or inside one. A registered browse list must
// stay alive until the controller's Teardown, which tears it down.
#pragma once

#include <cstdint>

namespace quillet {

class RegisteredBrowse {
 public:
  // Marks the list as opened to select a record (its SELECTING flag). The controller
  // calls it at registration when the window's request is Select.
  virtual void SetSelecting(bool selecting) = 0;
  // Reacts to the window's current event (the runtime's EVENT(), FIELD(), ...).
  virtual void ProcessEvent() = 0;
  // True when the list's range limits changed and it needs a reload (it marks the
  // reload as pending itself).
  virtual bool RefreshRange() = 0;
  // Resets the list for a window refresh; a forced reset reloads even without a change.
  // The result (true when the list was rebuilt) is for the list's own callers.
  virtual bool ReapplySort(bool force) = 0;
  // Brings the list's buttons, scroll bar and selected row up to date.
  virtual void RefreshControls() = 0;
  // Sets the alert keys of the list box (called when the window arms its keys).
  virtual void ArmListKeys() = 0;
  // Re-reads the record of the selected row (before an update, after a navigation).
  virtual void RereadSelectedRecord() = 0;
  // Releases what the list owns; the controller calls it once from its own Teardown.
  virtual void Teardown() = 0;

 protected:
  ~RegisteredBrowse() = default;
};

}  // namespace quillet
