// Locator: the step locator of a browse list's sort order.
//
// Typing a character on the list selects the next record whose field (normally the
// sort order's first free key component, e.g. the last name) begins with that
// character; typing it again steps on to the following such record, so that repeated
// presses go through the records that share an initial. A character that no following
// record begins with puts the character into the field and lets the browse list
// position its view there (the first record not below it, or the end of the data).
//
// The locator may have an entry control of its own, which it only enables and
// disables (it never writes into it). It calls back the browse list's StepOneRow and
// CopyRowToRecord and leaves all repositioning to the browse list.
//
// Lifecycle: constructed zero by the window procedure → Setup → handed to the browse
// list (SetSortLocator) → Teardown. The browse list does not own it. Used on the
// window's thread only.
#pragma once

#include <cstdint>

#include "browse/locator_base.h"
#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"

namespace quillet {

class BrowseList;

class Locator : public LocatorBase {
 public:
  // Stores the entry control (0 for none), the field that typed characters are
  // compared with and written into, the case rule (`noCase`: compare in upper case) and
  // the browse list served. Reports nothing.
  void Setup(qor::ControlId control, qor::FieldRef field, bool noCase, BrowseList& browse);

  // --- Virtual operations, in slot order ---------------------------------------------

  // Forgets the field (FREEELEMENT becomes empty); a second call does nothing.
  void Teardown() override;
  // Nothing: a step locator keeps no typed text.
  void Rewind() override;
  // Nothing: a step locator shows nothing.
  void SyncToRow() override;
  // Nothing: the list's keys reach the locator through the browse list.
  void ArmLocatorKeys(qor::ControlId list) override;
  // False: accepting the entry control never starts a search.
  bool EntryAccepted() override;
  // Takes the key just pressed (the runtime's key character; a key without one is not
  // taken and answers false). On a list with rows it first steps the browse list one
  // row down and copies that row into the record, then compares the character with the
  // first character of the field (in upper case with NOCASE). When they are equal the
  // selection now is on the next record that begins with it: answers false, the browse
  // list keeps that selection. Otherwise the field becomes the character and the answer
  // is true: the browse list is to position its view at the field's value and refill.
  bool OnKey() override;
  // SyncToRow.
  void RefreshDisplay() override;
  // With an entry control: enables it (`enable`) or disables it. Nothing without one.
  void EnableEntry(bool enable) override;
  // CONTROL.
  qor::ControlId EntryControl() const override { return CONTROL; }

  // --- Fields, in declared order -------------------------------------------------------

  BrowseList* VIEWMANAGER = nullptr;  // the browse list served
  qor::ControlId CONTROL = 0;         // the entry control; 0 none
  qor::FieldRef FREEELEMENT;          // compared with and written into
  std::uint8_t NOCASE = 0;            // compare without regard to case
};

}  // namespace quillet
