// LocatorBase: what a browse list asks of the locator of a sort order.
//
// A locator lets the user jump through a browse list by typing. Each sort order may have
// one (BrowseSortOrder::LOCATOR); the browse list does not own it. The browse list hands
// it the keys its buttons did not take, tells it after every move and sort-order switch,
// lets it refresh its display with the list's controls, arms its keys, and enables or
// disables its entry control as the list gains or loses rows.
//
// The first seven operations are the locator's table of virtual operations in slot
// order; the locator classes derive from this class and keep that order. EnableEntry,
// an ordinary operation of the locator, is reached through the eighth slot so that the
// browse list needs nothing but this interface. All calls come from the window's thread.
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"

namespace quillet {

class LocatorBase {
 public:
  LocatorBase() = default;
  LocatorBase(const LocatorBase&) = delete;
  LocatorBase& operator=(const LocatorBase&) = delete;
  virtual ~LocatorBase() = default;

  // --- The locator's virtual operations, in slot order --------------------------------

  // Releases what the locator holds.
  virtual void Teardown() = 0;
  // Starts the typed search over (after an accepted entry control).
  virtual void Rewind() = 0;
  // Follows the browse list's selected row (after every move and sort-order switch).
  virtual void SyncToRow() = 0;
  // Arms the locator's keys on the browse list's list box.
  virtual void ArmLocatorKeys(qor::ControlId list) = 0;
  // True when an accepted entry control is to start a search.
  virtual bool EntryAccepted() = 0;
  // Takes the key just pressed; true when the browse list is to reposition its view at
  // the record buffer's free key component and refill.
  virtual bool OnKey() = 0;
  // Brings the locator's display up to date (with the browse list's controls).
  virtual void RefreshDisplay() = 0;

  // --- Reached by the browse list as an appended slot ----------------------------------

  // Enables (true) or disables the locator's entry control; nothing without one.
  virtual void EnableEntry(bool enable) = 0;
  // The locator's entry control (0: none); the browse list compares accepted controls
  // with it. Locators without an entry control need not replace it.
  virtual qor::ControlId EntryControl() const { return 0; }
};

}  // namespace quillet
