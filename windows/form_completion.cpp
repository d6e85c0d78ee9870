// The window controller as an update form for one record of its PRIMARY file: priming
// the request, completing it (insert, change, delete) and closing with or without the
// changes. A window without a primary file (the browse window) has none of it.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "windows/queue_rows.h"
#include "windows/window_controller.h"

namespace quillet {

namespace {

namespace button = qor::button;

// The questions of forms: Yes, No and Cancel, Cancel preselected.
constexpr int kYesNoCancel = button::Yes + button::No + button::Cancel;

// Trailing blanks are cut, so a field holding only blanks reads as empty; OnCloseRequest relies on
// this to tell whether a record was inserted. The result is a view into the field and changes with
// it.
std::string_view PositionOf(const char (&field)[512]) { return qor::TrimRight(std::string_view(field, sizeof field)); }

void StorePosition(char (&field)[512], std::string_view position) { qor::StoreFixed(field, sizeof field, position); }

// Shows the busy cursor while a record is written.
class BusyCursor {
 public:
  BusyCursor() { qor::SETCURSOR(qor::cursor::Busy); }
  ~BusyCursor() { qor::SETCURSOR(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// Gives no starting values here. PrepareRequest calls it before the primary buffer is saved,
// CompleteInsert before it is saved again, so values set at this point count as unedited.
void WindowController::PrimeFormFields() {}

void WindowController::SelectFirstField() {
  if (FIRSTFIELD != 0) qor::SELECT(FIRSTFIELD);  // SELECT(0) would start a completion pass
}

// Without an error manager the default button is the answer. The callers pass Cancel, so a failed
// write then keeps the form open instead of retrying forever.
int WindowController::Ask(std::uint16_t id, int buttons, int defaultButton) {
  return ERRORS != nullptr ? ERRORS->Prompt(id, buttons, defaultButton) : defaultButton;
}

// With `restore`, each file gets its saved buffer back before a fresh copy is taken, so the same
// starting values can be used for one insert after another.
void WindowController::CaptureFormFiles(bool restore) {
  if (FILES == nullptr) return;
  for (int position = 1; position <= qor::RECORDSqueue(*FILES); ++position) {
    qor::GETqueueptr(*FILES, position);
    if (formFileEntry_.FILE == nullptr) continue;
    if (restore) formFileEntry_.FILE->ReinstateBuffer(formFileEntry_.SAVED, true);
    // After a restore the id is already 0 and nothing is left to drop.
    formFileEntry_.FILE->ReinstateBuffer(formFileEntry_.SAVED, false);  // a copy never put back
    formFileEntry_.SAVED = formFileEntry_.FILE->CaptureBuffer();
    // The new copy id exists only in formFileEntry_ until it is written back; without this the
    // queue would keep the old one.
    qor::PUTqueue(*FILES);
  }
}

Outcome WindowController::PrepareRequest() {
  if (PRIMARY == nullptr || PRIMARY->ME == nullptr) return Outcome::Proceed;
  FileManager& primary = *PRIMARY->ME;
  primary.EnsureOpen();
  PRIMARY->SaveLinkValues();
  CaptureFormFiles(false);

  Outcome result = Outcome::Proceed;
  if (REQUEST == RequestCode::Insert && INSERTACTION != insert_action::NotPrimed) {
    RESPONSE = ResponseCode::Completed;
    PrimeFormFields();
    if (RESPONSE == ResponseCode::Cancelled) {
      result = Outcome::Halt;
    } else {
      RESPONSE = ResponseCode::Cancelled;
    }
  }
  if (REQUEST == RequestCode::Delete &&
      (DELETEACTION == delete_action::AtOnceAsking || DELETEACTION == delete_action::AtOnce)) {
    const bool deleted = PRIMARY->DeleteWithRelations(DELETEACTION == delete_action::AtOnceAsking) == Outcome::Proceed;
    RESPONSE = deleted ? ResponseCode::Completed : ResponseCode::Cancelled;
    result = Outcome::Halt;
  }
  primary.ReinstateBuffer(SAVED, false);  // a copy from an earlier request is never applied
  SAVED = primary.CaptureBuffer();
  return result;
}

// The history snapshot comes before the primary file test, so windows without a primary file take
// it too.
Outcome WindowController::OnCompleted() {
  SnapshotHistory();
  if (PRIMARY == nullptr || PRIMARY->ME == nullptr) return Outcome::Proceed;
  switch (REQUEST) {
    case RequestCode::Insert: return CompleteInsert();
    case RequestCode::Change: return CompleteChange();
    case RequestCode::Delete: return CompleteDelete();
    default: return Outcome::Proceed;
  }
}

Outcome WindowController::CompleteInsert() {
  FileManager& primary = *PRIMARY->ME;
  if (primary.AddRecord() != Outcome::Proceed) {
    SelectFirstField();
    return Outcome::Notified;
  }
  switch (INSERTACTION) {
    case insert_action::Close: CloseWith(ResponseCode::Completed); return Outcome::Proceed;
    case insert_action::AskForAnother:
      if (ERRORS == nullptr || ERRORS->Raise(error_id::kRecordAdded) != Outcome::Proceed) {
        CloseWith(ResponseCode::Completed);
        return Outcome::Proceed;
      }
      break;
    case insert_action::AddAnother: break;
    default: return Outcome::Proceed;
  }

  // Another record: the buffers as they were before the form was filled.
  StorePosition(LASTINSERTEDPOSITION, primary.PositionText());
  CaptureFormFiles(true);
  primary.ReinstateBuffer(SAVED, true);
  if (primary.ReserveAutoNumber() != Outcome::Proceed) {
    qor::POST(qor::event::CloseWindow);
  } else {
    PrimeFormFields();
    RESPONSE = ResponseCode::Cancelled;
  }
  SAVED = primary.CaptureBuffer();
  qor::DISPLAY(0);
  SelectFirstField();
  return Outcome::Notified;
}

Outcome WindowController::CompleteChange() {
  FileManager& primary = *PRIMARY->ME;
  for (;;) {
    RESPONSE = ResponseCode::Cancelled;
    bool unchanged = false;
    Outcome r = Outcome::Proceed;
    std::uint16_t typed = primary.CaptureBuffer();
    {
      BusyCursor busy;
      unchanged = primary.BufferMatches(SAVED);
      primary.ForgetLastError();
      if (!unchanged) r = PRIMARY->UpdateWithRelations(HISTORYKEY != 0 ? 1 : 0);
    }
    if (r != Outcome::Proceed && primary.ChangedElsewhere()) KeepWhatWasTyped(primary, typed);
    primary.ReinstateBuffer(typed, false);
    if (r == Outcome::Confirm) {  // a failure that may be retried
      const int answer = Ask(error_id::kRetryUpdate, kYesNoCancel, button::Cancel);
      if (answer == button::Yes) continue;
      if (answer == button::No) {
        qor::POST(qor::event::CloseWindow);
        return Outcome::Proceed;
      }
    }
    if (r != Outcome::Proceed) {
      qor::DISPLAY(0);
      SelectFirstField();
      return Outcome::Proceed;
    }
    const bool nothingPending = TOOLBAR != nullptr && VCRREQUEST != nullptr && *VCRREQUEST == navigation::None;
    if (!unchanged || nothingPending) RESPONSE = ResponseCode::Completed;
    qor::POST(qor::event::CloseWindow);
    return Outcome::Proceed;
  }
}

// The buffer holds the other station's version, watched again. What the person changed
// since the form was filled goes back over it, field by field, and that version becomes
// the one the form started from: the form shows what OK would now write, and closing it
// asks only when something typed would be lost.
void WindowController::KeepWhatWasTyped(FileManager& primary, std::uint16_t typed) {
  const std::uint16_t theirs = primary.CaptureBuffer();
  primary.MergeChangedFields(SAVED, typed);
  primary.ReinstateBuffer(SAVED, false);
  SAVED = theirs;
}

// Every failure asks here, not just Confirm as in CompleteChange. Yes matches neither test below
// and so runs the loop again.
Outcome WindowController::CompleteDelete() {
  for (;;) {
    RESPONSE = ResponseCode::Cancelled;
    Outcome r = Outcome::Proceed;
    {
      BusyCursor busy;
      r = PRIMARY->DeleteWithRelations(true);
    }
    if (r == Outcome::Proceed) {
      CloseWith(ResponseCode::Completed);
      return Outcome::Proceed;
    }
    const int answer = Ask(error_id::kRetryDelete, kYesNoCancel, button::Cancel);
    if (answer == button::No) {
      qor::POST(qor::event::CloseWindow);
      return Outcome::Proceed;
    }
    if (answer == button::Cancel) {
      qor::DISPLAY(0);
      SelectFirstField();
      return Outcome::Proceed;
    }
  }
}

Outcome WindowController::OnCloseRequest() {
  if (RESPONSE == ResponseCode::Completed || PRIMARY == nullptr || PRIMARY->ME == nullptr) return Outcome::Proceed;
  FileManager& primary = *PRIMARY->ME;
  const bool editing = REQUEST == RequestCode::Insert || REQUEST == RequestCode::Change;
  if (CANCELACTION != 0 && editing && !primary.BufferMatches(SAVED)) {
    const bool save = (CANCELACTION & cancel_action::Save) != 0, ask = (CANCELACTION & cancel_action::Ask) != 0;
    if (save && ask) {
      const int answer = Ask(error_id::kSaveRecord, kYesNoCancel, button::Cancel);
      if (answer == button::Yes) {
        qor::POST(qor::event::Accepted, OKCONTROL);  // completes the form, which saves it
        return Outcome::Notified;
      }
      if (answer != button::No) {
        SelectFirstField();
        return Outcome::Notified;
      }
    } else if (save) {
      qor::POST(qor::event::Accepted, OKCONTROL);
      return Outcome::Notified;
    } else if (ask && ERRORS != nullptr && ERRORS->Raise(error_id::kChangesLost) == Outcome::Declined) {
      SelectFirstField();
      return Outcome::Notified;
    }
  }
  if (ORIGINALREQUEST == RequestCode::Insert && RESPONSE == ResponseCode::Cancelled &&
      PRIMARY->WithdrawAutoNumber() != Outcome::Proceed) {
    SelectFirstField();
    return Outcome::Notified;
  }
  if (!PositionOf(LASTINSERTEDPOSITION).empty()) {
    RESPONSE = ResponseCode::Completed;
    primary.RereadAt(PositionOf(LASTINSERTEDPOSITION));
  }
  return Outcome::Proceed;
}

}  // namespace quillet
