// WindowController: runs one window procedure's window.
//
// Every window procedure owns one controller. It runs the window's event loop, hands each
// event to a fixed series of overridable operations (Dispatch), and keeps the registries
// through which the window's parts take part: its browse lists, buttons that close the
// window with a response, file-drop handlers, and optionally a toolbar router, a window
// resizer, fields with recall copies ("history") and further files whose record buffers
// a form saves. It carries the request/response protocol between window procedures: the
// caller stores a RequestCode in REQUEST, Execute answers the ResponseCode.
//
// Results of the event operations are Outcome codes with a meaning of their own here:
// Proceed (0) lets the runtime finish the event normally, Notified (5) marks it as dealt
// with (the runtime skips its own handling of it), Halt (3) leaves the event loop.
//
// Lifecycle: constructed with every field zero → Setup → the owner opens the window and
// sets OPENED → the OpenWindow event → FinishOpening → events → close → Teardown (DEAD). The
// controller owns its registries, not the objects registered in them. It belongs to the
// thread that runs its window procedure; nothing is locked.
#pragma once

#include <cstdint>

#include "errors/error_manager.h"
#include "errors/outcome.h"
#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "platform/storage/file_services.h"
#include "windows/form_actions.h"
#include "windows/registered_browse.h"
#include "windows/request_codes.h"
#include "windows/window_extensions.h"

namespace quillet {

class FileManager;
class RelatedFiles;
class Toolbar;

// Registry records.
struct BrowseRegistration {
  RegisteredBrowse* BROWSE = nullptr;
};
struct ButtonRegistration {
  qor::ControlId CONTROL = 0;
  std::uint8_t ACTION = 0;  // the ResponseCode the button closes the window with
};
struct FileDropRegistration {
  FileDropHandler* FILEDROP = nullptr;
};
// A field with a recall copy: FIELD is the window's field, RECALL a buffer of the same
// type and size, CONTROL the control that shows the field (the lookup key).
struct HistoryEntry {
  qor::FieldRef FIELD;
  qor::FieldRef RECALL;
  qor::ControlId CONTROL = 0;
};
// A further file whose record buffer a form saves: its file manager and the id of the
// saved copy (0: none).
struct FormFileEntry {
  FileManager* FILE = nullptr;
  std::uint16_t SAVED = 0;
};

class WindowController {
 public:
  WindowController() = default;
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;
  // Frees registries that Teardown did not dispose of (a controller never torn down,
  // or set up again after it); calls none of the registered parts.
  virtual ~WindowController();

  // --- Virtual operations, in slot order ---------------------------------------------

  // Runs the window's event loop until it ends (the window closed, or an event answered
  // Halt). Returns at once on a dead controller.
  virtual void EventLoop();
  // Remembers the request, creates the registries, opens a scope of bound names, clears
  // a pending key::MouseRight or key::MouseRightUp and sets the defaults. Returns Proceed. A derived Setup
  // runs this first and stops when it answers anything else.
  virtual Outcome Setup();
  // Tears down the registered browse lists, file-drop handlers, toolbar and resizer,
  // drops the form's saved buffer copies, disposes of the registries and closes the scope
  // of bound names. Proceed when done; Notified (and nothing changes) when the controller
  // is already dead or was never set up.
  virtual Outcome Teardown();
  // Translates the window when a translator is attached, refreshes it and marks the
  // opening finished (INITED value 1).
  virtual void FinishOpening();
  // Fills the fields of a record being primed for an insert. Empty here; a derived form
  // may set RESPONSE to Cancelled to abandon the insert.
  virtual void PrimeFormFields();
  // Prepares the record buffers for the requested form operation (an update form: one
  // with a PRIMARY file; without one it does nothing and answers Proceed):
  //   1. opens the primary file and saves its linking values (SaveLinkValues);
  //   2. saves a copy of each FILES entry's record buffer;
  //   3. an insert (INSERTACTION not NotPrimed) is primed: PrimeFormFields, which may
  //      abandon it;
  //   4. a delete with DELETEACTION AtOnceAsking or AtOnce (form_actions.h) is done at
  //      once: RESPONSE Completed when the record was deleted, else Cancelled;
  //   5. saves a copy of the primary record buffer (SAVED), against which a close tells
  //      whether the form was changed.
  // Answers Proceed when the form is to be shown, Halt when the request has been
  // completed or abandoned without it (RESPONSE then says which).
  virtual Outcome PrepareRequest();
  // Resets every browse list (force + FORCEDRESET, then FORCEDRESET is cleared), brings
  // their controls up to date, resets the file-drop handlers and redisplays the window.
  // Does nothing while the window's property 31898 (NoRefresh) is non-zero.
  virtual void Refresh(std::uint8_t force);
  // Copies the recall copy of the history entry for `control` into its field and
  // redisplays the control; nothing without such an entry.
  virtual void RecallField(qor::ControlId control);
  // Setup, the event loop when Setup answered Proceed, and always Teardown. Answers
  // RESPONSE, or Cancelled when it was never set.
  virtual ResponseCode Execute();
  // Runs the window procedure numbered `procedure` with `request` and answers its
  // response. A window that can start other procedures overrides it; this one runs
  // nothing and answers Cancelled.
  virtual ResponseCode ExecuteOther(std::int32_t procedure, RequestCode request);
  // Arms the alert keys: every browse list's, then HISTORYKEY on every history control.
  virtual void ArmKeys();
  // Sets RESPONSE and posts the CloseWindow event to the window. A cancel with a toolbar
  // attached also clears the navigation request.
  virtual void CloseWith(ResponseCode response);
  // The Accepted event. Routes the control through the toolbar, recalls history for the toolbar's
  // recall button, closes the window for a registered button (Notified), starts the
  // completion for the OK control.
  virtual Outcome OnAccepted();
  // The Completed event, the completion pass finished: takes the history snapshot, then completes
  // an update form by its REQUEST (form_completion.cpp):
  //   insert: adds the record; refused (the file manager said why), the form stays with
  //     the first field selected (Notified). Added: INSERTACTION Close closes with Completed;
  //     AskForAnother asks kRecordAdded ("add another record?"), No closes with Completed;
  //     on Yes, and with AddAnother, the form starts over with a fresh record (the buffers as before the form
  //     was filled, a new auto-number) and remembers the record added in
  //     LASTINSERTEDPOSITION (Notified).
  //   change: writes the record when it differs from SAVED, under the busy cursor; a
  //     failure that may be retried asks kRetryUpdate again and again (No closes the
  //     window, Cancel stays); any other failure stays in the form. Written, the window
  //     closes with Completed; unchanged it closes with Cancelled (Completed when a
  //     toolbar is attached and no navigation request is pending).
  //   delete: deletes the record with its relations (kConfirmDelete first), under the busy
  //     cursor; a failure asks kRetryDelete: Yes tries again, No closes, Cancel stays.
  // Without a PRIMARY file, or for any other request: Proceed.
  virtual Outcome OnCompleted();
  // The CloseWindow and CloseDown events (form_completion.cpp). A completed window, or one without a
  // PRIMARY file, closes (Proceed). An insert or change form whose record buffer differs
  // from SAVED follows CANCELACTION: Save + Ask (the default) asks kSaveRecord ("save the
  // changes?"), Yes completes the form (the Accepted event for OKCONTROL), Cancel stays, No goes on;
  // Save alone completes it; Ask alone asks kChangesLost, No stays. Closing an insert withdraws
  // the record numbered in advance (refused: the form stays). After an "another record"
  // cycle the response is Completed with the last record added re-read into the buffer.
  // Staying answers Notified with the first field selected.
  virtual Outcome OnCloseRequest();
  // Handles the current event, in this order:
  //   1. an event of the window itself (FIELD() 0): OnWindowEvent; a non-Proceed
  //      answer is the result;
  //   2. by event: Accepted OnAccepted, Rejected OnRejected, Selected OnSelected,
  //      NewSelection OnNewSelection, AlertKey with KEYCODE() == HISTORYKEY (not 0) RecallField(FOCUS()); a non-Proceed
  //      answer is the result;
  //   3. an event of a control: OnControlEvent, whose answer is the result;
  //   4. every browse list's ProcessEvent, then every file-drop handler's HandleEvent,
  //      in registration order;
  //   5. with AUTOREFRESH, every browse list's RefreshRange; each true answer causes a
  //      Refresh(0) at once.
  virtual Outcome Dispatch();
  // Any event of a control, after the event-specific handlers. Proceed here.
  virtual Outcome OnControlEvent();
  // The NewSelection event. A tab sheet's new selection refreshes the window and lets the toolbar pick
  // its target. Always Proceed.
  virtual Outcome OnNewSelection();
  // The Rejected event. Beeps, redisplays the control and selects it again. Proceed.
  virtual Outcome OnRejected();
  // The Selected event. Proceed here.
  virtual Outcome OnSelected();
  // Events of the window itself (no control): OpenWindow, LoseFocus, GainFocus, Sized,
  // Completed, CloseWindow, CloseDown.
  virtual Outcome OnWindowEvent();
  // Asks every browse list to re-read its selected record.
  virtual void RedrawBrowses();

  // --- Registration (non-virtual) ----------------------------------------------------

  // Appends a browse list (null is ignored). With REQUEST Select it is first marked as
  // selecting. Before Setup nothing is registered.
  void AddBrowse(RegisteredBrowse* browse);
  // Appends {control, action}: accepting `control` closes the window with `action`. The
  // first entry for a control wins.
  void AddButton(qor::ControlId control, ResponseCode action);
  // Stores the toolbar and sets it up.
  void AttachToolbar(Toolbar* toolbar);
  // Stores the resizer (its owner sets it up; the controller tears it down).
  void AttachResizer(AttachedResizer* resizer);
  // Appends a file-drop handler (null is ignored); created registries only.
  void AddFileDrop(FileDropHandler* handler);
  // Appends a history entry; creates HISTORY on first use. `recall` must have the type
  // and size of `field`; both must outlive the controller's Teardown.
  void AddHistory(qor::FieldRef field, qor::FieldRef recall, qor::ControlId control);
  // Appends a further form file with its saved copy id; creates FILES on first use.
  void AddFormFile(FileManager* file, std::uint16_t savedCopy);
  // Starts the form's completion: for an insert or change form the runtime's completion
  // pass (SELECT(0)), which ends with the Completed event; for any other request the Completed event at once.
  void BeginCompletion();
  // Copies each history field's current value into its recall buffer (bytes cut or
  // blank-padded to the buffer's size). An entry whose field is the field copied just
  // before is skipped. Nothing without HISTORY.
  void SnapshotHistory();

  // --- Fields, in declared order -----------------------------------------------------

  std::uint8_t AUTOREFRESH = 0;     // after each event, reload browse lists whose range changed
  std::uint8_t AUTOTOOLBAR = 0;     // a tab sheet's new selection lets the toolbar pick again
  qor::Queue* BROWSES = nullptr;    // BrowseRegistration, in registration order; owned
  qor::Queue* BUTTONS = nullptr;    // ButtonRegistration; owned
  qor::Queue* FILEDROPS = nullptr;  // FileDropRegistration; owned
  std::uint8_t CANCELACTION = 0;    // close behaviour of update forms (cancel_action bits)
  std::uint8_t CHANGEACTION = 0;
  std::uint8_t DEAD = 0;                                     // set by Teardown
  std::uint8_t DELETEACTION = 0;                             // delete_action (form_actions.h)
  ErrorManager* ERRORS = nullptr;                            // set by the owner
  qor::Queue* FILES = nullptr;                               // FormFileEntry; disposed by Teardown
  qor::ControlId FIRSTFIELD = 0;                             // selected when the window opens; 0 none
  std::uint8_t FORCEDRESET = 0;                              // extra force of the next Refresh, then cleared
  std::uint8_t RESETONGAINFOCUS = 0;                         // losing the focus makes the next refresh forced
  qor::Queue* HISTORY = nullptr;                             // HistoryEntry; disposed by Teardown
  std::int32_t HISTORYKEY = 0;                               // key code that recalls the focused field; 0 none
  std::uint8_t INITED = 0;                                   // bit set: kOpeningFinished, kFirstSizeSeen
  std::uint8_t INSERTACTION = 0;                             // insert_action (form_actions.h)
  char LASTINSERTEDPOSITION[qor::kMostPositionLength] = {};  // file position of the last insert; blank: none
  qor::ControlId OKCONTROL = 0;                              // the form's OK button; 0 none
  std::uint8_t OPENED = 0;                                   // set by the owner once the window is open
  RequestCode ORIGINALREQUEST = RequestCode::None;
  RelatedFiles* PRIMARY = nullptr;          // the form's primary file; none without a form
  RequestCode REQUEST = RequestCode::None;  // set by the caller before Setup
  AttachedResizer* RESIZE = nullptr;
  ResponseCode RESPONSE = ResponseCode::NotSet;
  std::uint16_t SAVED = 0;  // saved copy of the primary record buffer
  Toolbar* TOOLBAR = nullptr;
  WindowTranslator* TRANSLATOR = nullptr;
  std::int32_t* VCRREQUEST = nullptr;  // the navigation request variable

  // INITED values.
  static constexpr std::uint8_t kOpeningFinished = 1;
  static constexpr std::uint8_t kFirstSizeSeen = 2;

 private:
  Outcome CompleteInsert();
  Outcome CompleteChange();
  Outcome CompleteDelete();
  // After such a failure: the person's changes (copy `typed` against SAVED) over the
  // other station's version, which becomes SAVED.
  void KeepWhatWasTyped(FileManager& primary, std::uint16_t typed);
  // Gives FIRSTFIELD the focus (none when it is 0).
  void SelectFirstField();
  // A question of the error manager (without one: the default button).
  int Ask(std::uint16_t id, int buttons, int defaultButton);
  // A new copy of each FILES entry's record buffer; the one before is put back first when
  // `restore`, else only dropped when there is one.
  void CaptureFormFiles(bool restore);

  // Record buffers of the registries.
  BrowseRegistration browseEntry_;
  ButtonRegistration buttonEntry_;
  FileDropRegistration fileDropEntry_;
  HistoryEntry historyEntry_;
  FormFileEntry formFileEntry_;
};

}  // namespace quillet
