// Cell editors: the controls that edit one column of a browse list's selected row in
// place (browse_list.h, EditRowInPlace).
//
// A CellEditor owns the editing control of one list column while an edit runs. The
// browse list registers editors by column (RegisterCellEditor); a column without one
// gets a TextCellEditor, an entry, when an edit starts; a column registered with no
// editor is greyed during the edit and skipped. Edit in place drives the editors: Setup
// when the edit starts (the control made, bound to the column's list-queue field, shown
// through the column's picture, its keys armed), ClassifyEvent for each of its events,
// Teardown when the edit ends. The editor object itself stays registered and is set up
// again by the next edit; the browse list deletes the ones it was given to free.
//
// The operations below are the editor's table of virtual operations in slot order;
// derived editors keep that order. All calls come from the window's thread.
#pragma once

#include <cstdint>

#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"

namespace quillet {

// What an event means to a cell being edited.
enum class CellKeyAction : std::uint8_t {
  Stay = 0,          // any other event or key
  NextCell = 1,      // Tab
  PreviousCell = 2,  // Shift+Tab
  Finish = 3,        // Enter
  Abandon = 4,       // Esc
  RowDown = 5,       // Down arrow
  RowUp = 6,         // Up arrow
};

class CellEditor {
 public:
  CellEditor() = default;
  CellEditor(const CellEditor&) = delete;
  CellEditor& operator=(const CellEditor&) = delete;
  // Editors registered to be freed by the browse list are deleted through this class.
  virtual ~CellEditor() = default;

  // --- Virtual operations, in slot order -------------------------------------------

  // Creates the editing control and stores its number in FEQ.
  virtual void MakeControl() = 0;
  // Binds the editor to column `column` of the list box `list`: LISTBOXFEQ, the control
  // (MakeControl), USEVAR := `field` (a list-queue field), the control shows the field
  // through the column's display picture (property 32261) and edits it; then its keys
  // (ArmEditKeys).
  virtual void Setup(std::int32_t column, qor::ControlId list, qor::FieldRef field);
  // Destroys the control when there is one and forgets the field.
  virtual void Teardown();
  // Alerts the keys that move through and end the edit on the control: the slots from
  // alert_slot::FirstCellEditorKey on get Tab, Shift+Tab, Enter, Esc, Down and Up.
  virtual void ArmEditKeys();
  // Stay, unless `event` is the AlertKey event: then by the key code, as CellKeyAction
  // lists them.
  virtual CellKeyAction ClassifyEvent(int event);

  // --- Fields, in declared order ---------------------------------------------------

  qor::ControlId FEQ = 0;         // the editing control, made by MakeControl
  qor::FieldRef USEVAR;           // the list-queue field the control edits
  qor::ControlId LISTBOXFEQ = 0;  // the list box
};

// The editor a column gets when the application registered none: an entry control made
// on the window at run time (its number given by the runtime).
class TextCellEditor : public CellEditor {
 public:
  void MakeControl() override;
};

// The current edit column: one number for the whole program, starting at 1, that
// survives from one edit to the next and is shared by every browse list (edits move it).
// Window threads only; not locked.
std::int32_t& ProgramEditColumn();

}  // namespace quillet
