// CellEditorBase: the cell editor of one list column, as a browse list keeps it.
//
// A cell editor owns the control that edits one column of the selected row in place.
// The browse list registers editors by column (RegisterCellEditor) and releases the ones
// it was given to free when it is torn down; editing itself drives them. The operations
// below are the editor's table of virtual operations in slot order; the editor classes
// derive from this class and keep that order. All calls come from the window's thread.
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

class CellEditorBase {
 public:
  CellEditorBase() = default;
  CellEditorBase(const CellEditorBase&) = delete;
  CellEditorBase& operator=(const CellEditorBase&) = delete;
  // Editors registered to be freed by the browse list are deleted through this class.
  virtual ~CellEditorBase() = default;

  // Creates the editing control.
  virtual void MakeControl() = 0;
  // Binds the editor to column `column` of `list`, editing `field` (a list-queue field).
  virtual void Setup(std::int32_t column, qor::ControlId list, qor::FieldRef field) = 0;
  // Removes the editing control.
  virtual void Teardown() = 0;
  // Arms the keys the editor reacts to.
  virtual void ArmEditKeys() = 0;
  // What event `event` means to the cell.
  virtual CellKeyAction ClassifyEvent(int event) = 0;
};

}  // namespace quillet
