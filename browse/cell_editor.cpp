/*
 * Gives a list cell its edit control and turns the keys pressed there into row actions. Setup has
 * MakeControl create the control, then binds it to the field and arms the keys; ClassifyEvent
 * looks keys up in the same table.
 */
#include "browse/cell_editor.h"

#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "windows/alert_slots.h"

namespace quillet {

namespace {

// The keys an editor alerts, from alert_slot::FirstCellEditorKey up, and what each one means.
struct EditKey {
  int code;
  CellKeyAction action;
};
// Table order sets the alert slots: Tab takes FirstCellEditorKey, Up that plus 5.
constexpr EditKey kEditKeys[] = {
    {qor::key::Tab, CellKeyAction::NextCell}, {qor::key::Tab + qor::key::Shift, CellKeyAction::PreviousCell},
    {qor::key::Enter, CellKeyAction::Finish}, {qor::key::Esc, CellKeyAction::Abandon},
    {qor::key::Down, CellKeyAction::RowDown}, {qor::key::Up, CellKeyAction::RowUp},
};

}  // namespace

void CellEditor::Setup(std::int32_t column, qor::ControlId list, qor::FieldRef field) {
  LISTBOXFEQ = list;
  // Must come first: it sets FEQ, which the property calls below address.
  MakeControl();
  USEVAR = field;
  // The entry's picture (its text is the value it shows): the column's display picture.
  qor::SetPropS(qor::prop::Picture, FEQ, qor::GetPropS(qor::prop::ColumnPicture, list, column));
  qor::SetPropF(qor::prop::Use, FEQ, field);
  ArmEditKeys();
}

void CellEditor::Teardown() {
  if (FEQ != 0) qor::DESTROY(FEQ);
  // With FEQ zero, a repeated Teardown destroys nothing.
  FEQ = 0;
  USEVAR = {};
}

void CellEditor::ArmEditKeys() {
  int slot = alert_slot::FirstCellEditorKey;
  for (const EditKey& key : kEditKeys) qor::SetPropV(qor::prop::AlertKey, FEQ, key.code, slot++);
}

CellKeyAction CellEditor::ClassifyEvent(int event) {
  if (event != qor::event::AlertKey) return CellKeyAction::Stay;
  // Matched by key code, not slot; an unlisted key answers Stay.
  const int code = qor::KEYCODE();
  for (const EditKey& key : kEditKeys)
    if (key.code == code) return key.action;
  return CellKeyAction::Stay;
}

void TextCellEditor::MakeControl() { FEQ = qor::CREATE(0, qor::ctl::Entry, 0, -1); }

// Returns a reference, so a column stored by one caller is what the next one reads.
std::int32_t& ProgramEditColumn() {
  static std::int32_t column = 1;
  return column;
}

}  // namespace quillet
