// The window controller's lifecycle, registries, refresh and the small operations the
// window's parts call back.
#include "windows/window_controller.h"

#include <algorithm>
#include <cstring>

#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/bind.h"
#include "platform/core/record_layout.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "windows/alert_slots.h"
#include "windows/queue_rows.h"
#include "windows/toolbar.h"

namespace quillet {
namespace {

// This and the layouts below are function statics: each is built once, on first use, and shared by
// every controller, and its reference stays valid for the queues made with it.
const qor::RecordLayout& BrowseLayout() {
  static const qor::RecordLayout layout =
      qor::RecordLayout::Of<BrowseRegistration>().add("BROWSE", &BrowseRegistration::BROWSE);
  return layout;
}
const qor::RecordLayout& ButtonLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<ButtonRegistration>()
                                              .add("CONTROL", &ButtonRegistration::CONTROL)
                                              .add("ACTION", &ButtonRegistration::ACTION);
  return layout;
}
const qor::RecordLayout& FileDropLayout() {
  static const qor::RecordLayout layout =
      qor::RecordLayout::Of<FileDropRegistration>().add("FILEDROP", &FileDropRegistration::FILEDROP);
  return layout;
}
// The two field references are not runtime fields; only the control is a key.
const qor::RecordLayout& HistoryLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<HistoryEntry>().add("CONTROL", &HistoryEntry::CONTROL);
  return layout;
}
const qor::RecordLayout& FormFileLayout() {
  static const qor::RecordLayout layout =
      qor::RecordLayout::Of<FormFileEntry>().add("FILE", &FormFileEntry::FILE).add("SAVED", &FormFileEntry::SAVED);
  return layout;
}

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------

WindowController::~WindowController() {
  // Walks the addresses of the members so that DISPOSEqueue gets the fields themselves. Registries
  // never created are passed as null, as on the first Setup.
  for (qor::Queue** registry : {&BROWSES, &BUTTONS, &FILEDROPS, &HISTORY, &FILES}) qor::DISPOSEqueue(*registry);
}

Outcome WindowController::Setup() {
  // Kept apart from REQUEST because BeginCompletion decides by the request the window was started
  // with.
  ORIGINALREQUEST = REQUEST;
  qor::DISPOSEqueue(BROWSES);
  qor::DISPOSEqueue(BUTTONS);
  qor::DISPOSEqueue(FILEDROPS);
  // Each queue is tied to a member as its record buffer; the Add operations fill that member and
  // then append it. HISTORY and FILES are left to AddHistory and AddFormFile, so entries added to
  // them before Setup survive it.
  BROWSES = qor::NEWqueue(BrowseLayout(), &browseEntry_);
  BUTTONS = qor::NEWqueue(ButtonLayout(), &buttonEntry_);
  FILEDROPS = qor::NEWqueue(FileDropLayout(), &fileDropEntry_);
  qor::PushBind2(1);
  const int pending = qor::KEYCODE();
  // A right-button key code pending from the window that started this one (the click, or
  // the release on which a browse list opens its popup menu) must not open a menu in the
  // new window.
  if (pending == qor::key::MouseRight || pending == qor::key::MouseRightUp) qor::SETKEYCODE(0);
  // These defaults overwrite earlier values, so an owner that wants others must set them after
  // Setup.
  INSERTACTION = insert_action::Close;
  DELETEACTION = delete_action::AtOnceAsking;
  CHANGEACTION = 1;
  CANCELACTION = cancel_action::Save | cancel_action::Ask;
  AUTOTOOLBAR = 1;
  AUTOREFRESH = 1;
  return Outcome::Proceed;
}

Outcome WindowController::Teardown() {
  // Makes a second call harmless: the parts are torn down once, and PopBind is not called without
  // the matching PushBind2 of Setup.
  if (DEAD != 0 || BROWSES == nullptr) return Outcome::Notified;

  // The parts are told first and the queue is disposed of afterwards, because the queue holds the
  // only list of them kept here.
  ForEachRow<BrowseRegistration>(BROWSES, [](const BrowseRegistration& entry) { entry.BROWSE->Teardown(); });
  qor::DISPOSEqueue(BROWSES);
  ForEachRow<FileDropRegistration>(FILEDROPS, [](const FileDropRegistration& entry) { entry.FILEDROP->Release(); });
  qor::DISPOSEqueue(FILEDROPS);
  qor::DISPOSEqueue(BUTTONS);
  qor::DISPOSEqueue(HISTORY);

  // Saved buffer copies are dropped, never applied: the form is gone.
  ForEachRow<FormFileEntry>(FILES, [](FormFileEntry entry) {
    if (entry.FILE != nullptr) entry.FILE->ReinstateBuffer(entry.SAVED, false);
  });
  qor::DISPOSEqueue(FILES);
  if (PRIMARY != nullptr && PRIMARY->ME != nullptr) PRIMARY->ME->ReinstateBuffer(SAVED, false);

  if (TOOLBAR != nullptr) TOOLBAR->Teardown();
  if (RESIZE != nullptr) RESIZE->Teardown();
  DEAD = 1;
  // Closes the scope that Setup opened with PushBind2.
  qor::PopBind();
  return Outcome::Proceed;
}

ResponseCode WindowController::Execute() {
  if (Setup() == Outcome::Proceed) EventLoop();
  // Runs whatever Setup answered, so a derived Setup that stops halfway still has its registries
  // and bound names released. RESPONSE is read only after it.
  Teardown();
  return RESPONSE == ResponseCode::NotSet ? ResponseCode::Cancelled : RESPONSE;
}

ResponseCode WindowController::ExecuteOther(std::int32_t, RequestCode) { return ResponseCode::Cancelled; }

void WindowController::FinishOpening() {
  // Translation comes before the refresh, so the redisplay that ends Refresh already shows the
  // translated texts.
  if (TRANSLATOR != nullptr) TRANSLATOR->TranslateWindow(0);
  Refresh(0);
  // Adds the bit without disturbing kFirstSizeSeen: 2 becomes 3.
  INITED |= kOpeningFinished;
}

// --- Registries ----------------------------------------------------------------------

void WindowController::AddBrowse(RegisteredBrowse* browse) {
  if (BROWSES == nullptr || browse == nullptr) return;
  // Decided at registration: REQUEST must be set by then, and a later change does not reach lists
  // already added.
  if (REQUEST == RequestCode::Select) browse->SetSelecting(true);
  browseEntry_.BROWSE = browse;
  qor::ADDqueue(*BROWSES);
}

void WindowController::AddButton(qor::ControlId control, ResponseCode action) {
  if (BUTTONS == nullptr) return;
  buttonEntry_ = ButtonRegistration{control, static_cast<std::uint8_t>(action)};
  qor::ADDqueue(*BUTTONS);
}

void WindowController::AddFileDrop(FileDropHandler* handler) {
  if (FILEDROPS == nullptr || handler == nullptr) return;
  fileDropEntry_.FILEDROP = handler;
  qor::ADDqueue(*FILEDROPS);
}

void WindowController::AddHistory(qor::FieldRef field, qor::FieldRef recall, qor::ControlId control) {
  // Created here and not in Setup, so the queue stays null in windows without history, which
  // RecallField uses as a quick way out.
  if (HISTORY == nullptr) HISTORY = qor::NEWqueue(HistoryLayout(), &historyEntry_);
  historyEntry_ = HistoryEntry{field, recall, control};
  qor::ADDqueue(*HISTORY);
}

void WindowController::AddFormFile(FileManager* file, std::uint16_t savedCopy) {
  if (file == nullptr) return;
  if (FILES == nullptr) FILES = qor::NEWqueue(FormFileLayout(), &formFileEntry_);
  formFileEntry_ = FormFileEntry{file, savedCopy};
  qor::ADDqueue(*FILES);
}

void WindowController::AttachToolbar(Toolbar* toolbar) {
  TOOLBAR = toolbar;
  // Setup empties the toolbar's list and AddTarget is ignored before it, so targets have to be
  // added after this call.
  if (TOOLBAR != nullptr) TOOLBAR->Setup();
}

void WindowController::AttachResizer(AttachedResizer* resizer) { RESIZE = resizer; }

// --- Refresh and the parts' callbacks ------------------------------------------------

void WindowController::Refresh(std::uint8_t force) {
  // Leaves before FORCEDRESET is touched, so a forced reset asked for while refreshing is off is
  // kept for the next refresh that runs.
  if (qor::GetPropV(qor::prop::NoRefresh, 0) != 0) return;
  const auto f = static_cast<std::uint8_t>(force + FORCEDRESET);
  // Cleared before the parts are called, so a part that sets it again during this refresh forces
  // the next one. With force 0 and FORCEDRESET 1, f is 1 and every list is reset with force.
  FORCEDRESET = 0;
  ForEachRow<BrowseRegistration>(BROWSES, [f](const BrowseRegistration& entry) { entry.BROWSE->ReapplySort(f != 0); });
  // A second pass, so no list updates its controls until all lists have been reset.
  ForEachRow<BrowseRegistration>(BROWSES, [](const BrowseRegistration& entry) { entry.BROWSE->RefreshControls(); });
  ForEachRow<FileDropRegistration>(FILEDROPS, [f](const FileDropRegistration& entry) { entry.FILEDROP->Reset(f); });
  qor::DISPLAY(0);
}

void WindowController::RedrawBrowses() {
  ForEachRow<BrowseRegistration>(BROWSES,
                                 [](const BrowseRegistration& entry) { entry.BROWSE->RereadSelectedRecord(); });
}

void WindowController::ArmKeys() {
  ForEachRow<BrowseRegistration>(BROWSES, [](const BrowseRegistration& entry) { entry.BROWSE->ArmListKeys(); });
  ForEachRow<HistoryEntry>(HISTORY, [this](const HistoryEntry& entry) {
    qor::SetPropV(qor::prop::AlertKey, entry.CONTROL, HISTORYKEY, alert_slot::History);
  });
}

void WindowController::RecallField(qor::ControlId control) {
  if (HISTORY == nullptr) return;
  for (int position = 1; position <= HISTORY->records(); ++position) {
    // Works on a copy of the row; its FieldRef still refers to the window's field, so assign
    // changes the field while the queue entry stays as it was. The first entry for the control
    // wins.
    HistoryEntry entry = *static_cast<const HistoryEntry*>(HISTORY->row(position));
    if (entry.CONTROL != control) continue;
    entry.FIELD.assign(entry.RECALL);
    qor::SetPropS(qor::prop::Text, control, "");  // the recalled value replaces what was typed
    qor::DISPLAY(control);
    return;
  }
}

void WindowController::SnapshotHistory() {
  const void* lastCopied = nullptr;
  ForEachRow<HistoryEntry>(HISTORY, [&lastCopied](const HistoryEntry& entry) {
    if (entry.FIELD.address() == nullptr || entry.RECALL.address() == nullptr) return;
    // Only a repeat directly after its own copy is skipped: for fields A, A, B the second A is
    // passed over, while in A, B, A the last one is copied again. A skipped entry's recall buffer
    // is not written, so entries for one field in a row should share a buffer.
    if (entry.FIELD.address() == lastCopied) return;
    auto* recall = static_cast<char*>(entry.RECALL.address());
    // Never reads past the field or writes past the buffer: a field of 10 bytes and a buffer of 8
    // copy 8, while a field of 5 copies 5 and the memset below adds 3 blanks.
    const std::uint32_t copied = std::min(entry.FIELD.size(), entry.RECALL.size());
    std::memmove(recall, entry.FIELD.address(), copied);
    std::memset(recall + copied, ' ', entry.RECALL.size() - copied);
    lastCopied = entry.FIELD.address();
  });
}

void WindowController::CloseWith(ResponseCode response) {
  // Stored before the event is posted, so the answer is in place when CloseWindow is handled.
  RESPONSE = response;
  qor::POST(qor::event::CloseWindow);
  if (response == ResponseCode::Cancelled && TOOLBAR != nullptr && VCRREQUEST != nullptr) {
    *VCRREQUEST = navigation::None;
  }
}

void WindowController::BeginCompletion() {
  // Tests the request remembered by Setup, so changing REQUEST while the window is open does not
  // alter how the completion starts.
  if (ORIGINALREQUEST == RequestCode::Insert || ORIGINALREQUEST == RequestCode::Change) {
    qor::SELECT(0);
  } else {
    qor::POST(qor::event::Completed);
  }
}

}  // namespace quillet
