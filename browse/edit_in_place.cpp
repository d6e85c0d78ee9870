// Edit in place: an insert, change or delete carried out in the list box itself, an
// editing control laid over one cell of the selected row at a time.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "browse/browse_list.h"
#include "browse/cell_editor.h"
#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/ui/list_format.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "windows/alert_slots.h"
#include "windows/window_controller.h"

namespace quillet {

namespace {

// What completing the row does with it.
enum class Policy : std::uint8_t { Save, Abandon, Ask };

// The low three bits of an action setting. TABACTION asks for anything but 1 and 2; the
// others save for 0 and 1 and ask for 3 to 7.
Policy TabPolicy(std::uint8_t setting) {
  switch (setting & 7) {
    case 1: return Policy::Save;
    case 2: return Policy::Abandon;
    default: return Policy::Ask;
  }
}
Policy ActionPolicy(std::uint8_t setting) {
  switch (setting & 7) {
    case 0:
    case 1: return Policy::Save;
    case 2: return Policy::Abandon;
    default: return Policy::Ask;
  }
}
constexpr std::uint8_t kGoOnWithNextRecord = 8;  // go on with the next (or previous) record
constexpr std::uint8_t kKeepColumn = 16;         // ARROWACTION: the next edit starts in the same column

// One run of EditRowInPlace: the row being edited and the state of the edit.
class RowEdit {
 public:
  RowEdit(BrowseList& list, RequestCode& request) : list_(list), request_(request) {}

  ResponseCode Run();

 private:
  // Steps 3 and 4: the row and the editors. False when there is nothing to edit.
  bool PrepareRow();
  void PrepareEditors();
  // Keeps the cells of a row being changed as the edit read them.
  void RememberCells();
  // After a save refused because another station changed the record (the record buffer
  // now holds that station's version, watched again): the cells the person did not type
  // in show that version, the typed ones stay, and the edit goes on from that version.
  void ShowOtherStationsRecord();
  // The nested event loop.
  void Loop();
  // Steps 9 to 13.
  ResponseCode Finish();

  // A column's entry of EDITLIST, none when it has none.
  std::optional<EditListEntry> EntryFor(std::int32_t column) const;
  // The entry whose editor's control is `control`, the current entry first.
  std::optional<EditListEntry> EntryOfControl(qor::ControlId control) const;
  int EntryCount() const { return list_.EDITLIST != nullptr ? qor::RECORDSqueue(*list_.EDITLIST) : 0; }
  bool AnyEditor() const;

  // Moves the edit column to an editable column: in the search direction to the end of
  // the entries, back from there, stopping at the first one with an editor. False (the
  // column left as it is) when no column has one.
  bool FindEditableColumn();
  // Lays the edit column's editor over its cell and gives it the focus. False when no
  // column is editable.
  bool ShowCell();
  // The shown editor's text into its list-queue field and the field into the row being
  // edited; the editor leaves the cell. A text the editor refuses keeps it there (false),
  // unless `closing` (the window is resizing: the text is dropped).
  bool CommitCell(bool closing);
  // Removes the shown editor from its cell without committing it.
  void HideCell();

  void TakeEditorEvent(const EditListEntry& entry);
  void TakeOtherEvent();
  // Completes the row by FOCUSLOSSACTION.
  void CompleteOnFocusLoss(bool closing);
  // Completes the row by the pending policy: saves, abandons or asks; `keepEditing_`
  // then says whether the edit goes on.
  void CompleteRow(bool closing);
  void SaveRow();
  void AbandonRow();
  void SetNavigation(std::int32_t request);

  BrowseList& list_;
  RequestCode& request_;
  std::int32_t& column_ = ProgramEditColumn();
  ResponseCode response_ = ResponseCode::Cancelled;
  Policy pending_ = Policy::Ask;
  std::int32_t shown_ = 0;  // the column whose editor is on screen; 0 none
  EditListEntry current_;   // the entry of the shown (or last shown) editor
  int postEvent_ = 0;       // the event to post again after the edit; 0 none
  qor::ControlId postControl_ = 0;
  bool forward_ = false;  // the direction of the column search
  bool keepEditing_ = true;
  int removedRow_ = 0;  // an abandoned insert's row, taken out of the list queue
  // A change: each column's cell as the record was when the edit read it (or when a
  // refused save read it again); a cell that differs from it was typed in.
  std::vector<std::string> cellsRead_;
};

ResponseCode RowEdit::Run() {
  list_.CURRENTCHOICE = qor::CHOICE(list_.LISTCONTROL);
  if (list_.PRIMARY != nullptr) list_.PRIMARY->SaveLinkValues();
  if (request_ == RequestCode::Delete) {
    const bool deleted = list_.PRIMARY != nullptr && list_.PRIMARY->DeleteWithRelations(true) == Outcome::Proceed;
    response_ = deleted ? ResponseCode::Completed : ResponseCode::Cancelled;
    list_.RefreshAfterAction(request_, response_);
    return response_;
  }
  if (!PrepareRow()) return Finish();
  PrepareEditors();
  qor::GETqueueptr(*list_.LISTQUEUE, list_.CURRENTCHOICE);  // the row being edited
  qor::SetPropV(qor::prop::AlertKey, list_.LISTCONTROL, 0, alert_slot::ListDoubleClick);
  // With no editable column the edit does not start (an insert's row goes again).
  if (!AnyEditor()) {
    AbandonRow();
    return Finish();
  }
  ShowCell();
  Loop();
  return Finish();
}

bool RowEdit::PrepareRow() {
  if (list_.LISTQUEUE == nullptr || list_.FIELDS == nullptr || list_.EDITLIST == nullptr) return false;
  qor::Queue& rows = *list_.LISTQUEUE;
  const int count = qor::RECORDSqueue(rows);
  if (request_ == RequestCode::Insert) {
    if (count > 0) {
      // After the selected row; in the last row's place when that one is selected.
      if (list_.CURRENTCHOICE < count) ++list_.CURRENTCHOICE;
      if (list_.LASTITEMS > 0 && count >= list_.LASTITEMS) {
        qor::GETqueueptr(rows, count);
        qor::DELETEqueue(rows);
      }
    } else {
      list_.CURRENTCHOICE = 1;
    }
    list_.FillRowFromRecord();
    qor::ADDqueueptr(rows, list_.CURRENTCHOICE);
    qor::DISPLAY(list_.LISTCONTROL);
    qor::SetPropV(qor::prop::Selection, list_.LISTCONTROL, list_.CURRENTCHOICE);
    column_ = 1;
    return true;
  }
  if (list_.CURRENTCHOICE < 1 || list_.CURRENTCHOICE > count) return false;  // no row to change
  if (qor::KEYCODE() == qor::key::MouseDouble) {
    column_ = static_cast<std::int32_t>(qor::GetPropV(qor::prop::MouseColumn, list_.LISTCONTROL));
  }
  // The row may show the record as it was before another station changed it: the edit
  // starts from the record as it now is, read again and watched, so that a save writes
  // over nothing this station has not seen.
  if (!list_.TakeSelectedRecordForChange()) return false;  // the refresh shows the list without it
  list_.FIELDS->SetRightFromLeft();
  qor::PUTqueue(rows);
  qor::DISPLAY(list_.LISTCONTROL);
  RememberCells();
  return true;
}

void RowEdit::RememberCells() {
  cellsRead_.clear();
  for (int n = 1; n <= list_.FIELDS->PairCount(); ++n) {
    const qor::FieldRef cell = list_.FIELDS->PairAt(n).RIGHT;
    cellsRead_.emplace_back(static_cast<const char*>(cell.address()), cell.size());
  }
}

void RowEdit::ShowOtherStationsRecord() {
  for (int n = 1; n <= list_.FIELDS->PairCount() && n <= static_cast<int>(cellsRead_.size()); ++n) {
    const PairEntry pair = list_.FIELDS->PairAt(n);
    std::string& read = cellsRead_[static_cast<std::size_t>(n - 1)];
    const std::string_view typed(static_cast<const char*>(pair.RIGHT.address()), pair.RIGHT.size());
    // The cell as the other station left it: what the edit now starts from.
    std::string theirs(read.size(), '\0');
    qor::FieldRef(pair.RIGHT.type(), theirs.data(), static_cast<std::uint32_t>(theirs.size())).assign(pair.LEFT);
    if (typed == read) qor::FieldRef(pair.RIGHT).assign(pair.LEFT);  // a cell not typed in shows that value
    read = std::move(theirs);
  }
  qor::PUTqueue(*list_.LISTQUEUE);
  qor::DISPLAY(list_.LISTCONTROL);
}

void RowEdit::PrepareEditors() {
  for (std::int32_t c = 1; qor::GetPropV(qor::prop::ColumnExists, list_.LISTCONTROL, c) != 0; ++c) {
    std::optional<EditListEntry> entry = EntryFor(c);
    const qor::FieldRef field = c <= list_.FIELDS->PairCount() ? list_.FIELDS->PairAt(c).RIGHT : qor::FieldRef();
    if (!entry) {
      // A column bound to no field has nothing to edit.
      list_.RegisterCellEditor(field.empty() ? nullptr : new TextCellEditor, c, true);
      entry = EntryFor(c);
    }
    if (entry && entry->CONTROL != nullptr) {
      entry->CONTROL->Setup(c, list_.LISTCONTROL, field);
    } else {
      qor::SetPropV(qor::prop::ColumnTextColor, list_.LISTCONTROL, qor::kSystemGrayText, c);
    }
  }
}

void RowEdit::Loop() {
  if (qor::StartEventLoop() == 0) {
    qor::EndEventLoop(0);
    return;
  }
  for (;;) {
    keepEditing_ = true;
    int mode = 0;  // how the runtime ends the event
    const qor::ControlId field = qor::FIELD();
    const int event = qor::EVENT();
    if (field != 0) {
      if (const std::optional<EditListEntry> entry = EntryOfControl(field)) {
        TakeEditorEvent(*entry);
        mode = 1;
      } else {
        const bool passesThrough = field == list_.LISTCONTROL && event != qor::event::NewSelection;
        TakeOtherEvent();
        mode = passesThrough ? 0 : 1;
      }
    } else if (std::find(std::begin(qor::event::EditConsumedEvents), std::end(qor::event::EditConsumedEvents), event) !=
               std::end(qor::event::EditConsumedEvents)) {
      mode = 1;
    } else if (event == qor::event::CloseWindow || event == qor::event::CloseDown) {
      // The window is asked to close: a changed row asks first, whatever the focus-loss
      // setting says, so that closing never saves or drops what was typed unasked. Yes
      // saves, No drops the change, and the window then closes; Cancel (or a save that
      // fails) keeps the person in the row and the window open.
      pending_ = Policy::Ask;
      CompleteRow(false);
      if (!keepEditing_) {
        postEvent_ = event;
        postControl_ = 0;
      }
      mode = 1;
    } else if (event == qor::event::Sized) {
      // The window is resizing: the row is completed first; the event is handled after
      // the edit.
      CompleteOnFocusLoss(true);
      postEvent_ = event;
      postControl_ = 0;
      keepEditing_ = false;
      mode = 1;
    }
    if (!keepEditing_) {
      qor::EndEventLoop(-1);
      return;
    }
    if (qor::EndEventLoop(mode) != 0) return;  // the loop ended otherwise (the window went)
  }
}

ResponseCode RowEdit::Finish() {
  if (list_.EDITLIST != nullptr) {
    for (int n = 1; n <= EntryCount(); ++n) {
      const EditListEntry entry = qor::RowOf<EditListEntry>(list_.EDITLIST, n);
      if (entry.CONTROL != nullptr) {
        entry.CONTROL->Teardown();
      } else {
        qor::SetPropV(qor::prop::ColumnTextColor, list_.LISTCONTROL, -1, entry.FIELD);
      }
    }
  }
  if (shown_ != 0) qor::SetPropV(qor::prop::ColumnEditor, list_.LISTCONTROL, 0, shown_);
  shown_ = 0;
  qor::SetPropV(qor::prop::AlertKey, list_.LISTCONTROL, qor::key::MouseDouble, alert_slot::ListDoubleClick);
  list_.RefreshAfterAction(request_, response_);
  if (postEvent_ != 0) qor::POST(postEvent_, postControl_);
  return response_;
}

std::optional<EditListEntry> RowEdit::EntryFor(std::int32_t column) const {
  for (int n = 1; n <= EntryCount(); ++n) {
    const EditListEntry entry = qor::RowOf<EditListEntry>(list_.EDITLIST, n);
    if (entry.FIELD == column) return entry;
  }
  return std::nullopt;
}

std::optional<EditListEntry> RowEdit::EntryOfControl(qor::ControlId control) const {
  if (current_.CONTROL != nullptr && current_.CONTROL->FEQ == control) return current_;
  for (int n = 1; n <= EntryCount(); ++n) {
    const EditListEntry entry = qor::RowOf<EditListEntry>(list_.EDITLIST, n);
    if (entry.CONTROL != nullptr && entry.CONTROL->FEQ == control) return entry;
  }
  return std::nullopt;
}

bool RowEdit::AnyEditor() const {
  for (int n = 1; n <= EntryCount(); ++n)
    if (qor::RowOf<EditListEntry>(list_.EDITLIST, n).CONTROL != nullptr) return true;
  return false;
}

bool RowEdit::FindEditableColumn() {
  if (!AnyEditor()) return false;
  for (;;) {
    const std::optional<EditListEntry> entry = EntryFor(column_);
    if (entry && entry->CONTROL != nullptr) {
      forward_ = false;
      return true;
    }
    if (forward_) {
      if (column_ >= EntryCount()) forward_ = false;
      ++column_;
    } else if (column_ <= 1) {
      forward_ = true;
    } else {
      --column_;
    }
  }
}

bool RowEdit::ShowCell() {
  qor::SETKEYCODE(0);
  if (!FindEditableColumn()) return false;
  if (column_ == shown_) return true;
  if (shown_ != 0) HideCell();
  current_ = *EntryFor(column_);
  const qor::ControlId editor = current_.CONTROL->FEQ;
  qor::SetPropV(qor::prop::ColumnEditor, list_.LISTCONTROL, editor, column_);
  qor::DISPLAY(editor);
  qor::SELECT(editor);
  shown_ = column_;
  return true;
}

bool RowEdit::CommitCell(bool closing) {
  if (shown_ == 0 || current_.CONTROL == nullptr) return true;
  // Only the shown editor: the others are not on screen and hold no text of the row.
  qor::UPDATE(current_.CONTROL->FEQ);
  if (qor::ERRCODE() == qor::err::EntryRefused && !closing) return false;
  qor::PUTqueue(*list_.LISTQUEUE);
  HideCell();
  return true;
}

void RowEdit::HideCell() {
  if (shown_ != 0) qor::SetPropV(qor::prop::ColumnEditor, list_.LISTCONTROL, 0, shown_);
  shown_ = 0;
}

void RowEdit::TakeEditorEvent(const EditListEntry& entry) {
  switch (entry.CONTROL->ClassifyEvent(qor::EVENT())) {
    case CellKeyAction::NextCell: {
      if (!CommitCell(false)) return;
      const std::int32_t remembered = column_;
      ++column_;
      forward_ = true;
      FindEditableColumn();
      if (column_ != remembered) {
        ShowCell();
        return;
      }
      pending_ = TabPolicy(list_.TABACTION);  // Tab past the last editable column
      CompleteRow(false);
      if (!keepEditing_ && (list_.TABACTION & kGoOnWithNextRecord) != 0) SetNavigation(navigation::Next);
      return;
    }
    case CellKeyAction::PreviousCell:
      if (column_ <= 1 || !CommitCell(false)) return;
      --column_;
      ShowCell();
      return;
    case CellKeyAction::RowDown:
    case CellKeyAction::RowUp: {
      const bool down = entry.CONTROL->ClassifyEvent(qor::EVENT()) == CellKeyAction::RowDown;
      pending_ = ActionPolicy(list_.ARROWACTION);
      const std::int32_t remembered = column_;
      CompleteRow(false);
      if (keepEditing_) return;
      if ((list_.ARROWACTION & kGoOnWithNextRecord) != 0) SetNavigation(down ? navigation::Next : navigation::Previous);
      if ((list_.ARROWACTION & kKeepColumn) != 0) column_ = remembered;
      return;
    }
    case CellKeyAction::Finish:
      pending_ = ActionPolicy(list_.ENTERACTION);
      CompleteRow(false);
      if (!keepEditing_ && (list_.ENTERACTION & kGoOnWithNextRecord) != 0) SetNavigation(navigation::Next);
      return;
    case CellKeyAction::Abandon:
      HideCell();
      AbandonRow();
      keepEditing_ = false;
      return;
    case CellKeyAction::Stay: return;
  }
}

void RowEdit::TakeOtherEvent() {
  const qor::ControlId field = qor::FIELD();
  const int event = qor::EVENT();
  if (field == list_.LISTCONTROL) {
    if (event != qor::event::NewSelection) return;
    const int chosen = qor::CHOICE(list_.LISTCONTROL);
    if (chosen == list_.CURRENTCHOICE) {
      // A click on another cell of the row moves the editor there.
      if (qor::KEYCODE() == qor::key::MouseLeft && CommitCell(false)) {
        column_ = static_cast<std::int32_t>(qor::GetPropV(qor::prop::MouseColumn, list_.LISTCONTROL));
        ShowCell();
      }
      return;
    }
    CompleteOnFocusLoss(false);
    if (keepEditing_) {
      qor::SetPropV(qor::prop::Selection, list_.LISTCONTROL, list_.CURRENTCHOICE);
    } else {
      list_.CURRENTCHOICE = removedRow_ != 0 && chosen > removedRow_ ? chosen - 1 : chosen;
    }
    return;
  }
  if (qor::GetPropV(qor::prop::Type, field) == qor::ctl::Button && event == qor::event::Selected) return;
  postEvent_ = event;
  postControl_ = field;
  CompleteOnFocusLoss(false);
  // Staying in the row (Cancel) stays there: what the person did elsewhere is not done.
  if (keepEditing_) postEvent_ = postControl_ = 0;
}

void RowEdit::CompleteOnFocusLoss(bool closing) {
  pending_ = ActionPolicy(list_.FOCUSLOSSACTION);
  CompleteRow(closing);
}

void RowEdit::CompleteRow(bool closing) {
  keepEditing_ = false;
  if (!CommitCell(closing)) {  // the editor refused its text: it stays in its cell
    keepEditing_ = true;
    pending_ = Policy::Ask;
    return;
  }
  Policy answer = pending_;
  if (list_.FIELDS->Matches()) {
    answer = Policy::Abandon;  // nothing was changed
  } else if (answer == Policy::Ask) {
    const int pressed =
        list_.WINDOW != nullptr && list_.WINDOW->ERRORS != nullptr
            ? list_.WINDOW->ERRORS->Prompt(error_id::kSaveRecord,
                                           qor::button::Yes + qor::button::No + qor::button::Cancel, qor::button::Yes)
            : qor::button::Yes;
    answer = pressed == qor::button::Yes ? Policy::Save : pressed == qor::button::No ? Policy::Abandon : Policy::Ask;
    if (answer == Policy::Ask) {
      // Cancel stays in the row, except while the window resizes: the row is then left
      // as stored.
      keepEditing_ = !closing;
      answer = closing ? Policy::Abandon : Policy::Ask;
    }
  }
  pending_ = Policy::Ask;
  if (answer == Policy::Abandon) AbandonRow();
  if (answer == Policy::Save) SaveRow();
  column_ = 1;
  if (keepEditing_ && !closing) ShowCell();
}

void RowEdit::SaveRow() {
  FileManager* file = list_.PrimaryManager();
  if (file == nullptr || list_.PRIMARY == nullptr) return;
  response_ = ResponseCode::Completed;
  std::uint16_t copy = file->CaptureBuffer();
  list_.CopyRowToRecord();
  file->ForgetLastError();
  const Outcome saved = request_ == RequestCode::Insert ? file->AddRecord() : list_.PRIMARY->UpdateWithRelations(0);
  const bool failed = saved != Outcome::Proceed;
  if (failed) {
    // The person stays in the row with what was typed; the buffer as before the save.
    keepEditing_ = true;
    response_ = ResponseCode::Cancelled;
  }
  if (failed && request_ == RequestCode::Change && file->ChangedElsewhere()) {
    // The buffer holds the other station's version, which the next save writes over.
    ShowOtherStationsRecord();
    file->ReinstateBuffer(copy, false);
  } else {
    file->ReinstateBuffer(copy, failed);
  }
  if (list_.VIEW != nullptr) qor::FILE_FLUSH(*list_.VIEW);
}

void RowEdit::AbandonRow() {
  if (request_ != RequestCode::Insert) return;  // the refill shows the record as stored
  qor::Queue& rows = *list_.LISTQUEUE;
  if (list_.CURRENTCHOICE >= 1 && list_.CURRENTCHOICE <= qor::RECORDSqueue(rows)) {
    qor::GETqueueptr(rows, list_.CURRENTCHOICE);
    qor::DELETEqueue(rows);
    removedRow_ = list_.CURRENTCHOICE;
  }
  if (list_.CURRENTCHOICE > 0) --list_.CURRENTCHOICE;
  if (FileManager* file = list_.PrimaryManager()) file->WithdrawAutoNumber(nullptr);
}

void RowEdit::SetNavigation(std::int32_t request) {
  if (list_.WINDOW != nullptr && list_.WINDOW->VCRREQUEST != nullptr) *list_.WINDOW->VCRREQUEST = request;
}

}  // namespace

ResponseCode BrowseList::EditRowInPlace(RequestCode& request) {
  RowEdit edit(*this, request);
  return edit.Run();
}

}  // namespace quillet
