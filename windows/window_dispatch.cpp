// The window controller's event loop and the handlers of one event.
#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "windows/queue_rows.h"
#include "windows/toolbar.h"
#include "windows/window_controller.h"

namespace quillet {
namespace {

// How the runtime ends an event after Dispatch answered `r`.
int EndMode(Outcome r) {
  if (r == Outcome::Halt) return -1;     // leave the loop
  if (r == Outcome::Notified) return 1;  // handled: skip the runtime's own processing
  return 0;                              // let the runtime finish the event
}

}  // namespace

void WindowController::EventLoop() {
  if (DEAD != 0) return;
  std::memset(LASTINSERTEDPOSITION, ' ', sizeof LASTINSERTEDPOSITION);
  if (qor::StartEventLoop() == 0) {
    qor::EndEventLoop(0);  // no loop could run; consume its end
    return;
  }
  while (qor::EndEventLoop(EndMode(Dispatch())) == 0) {
  }
}

// One event, in this order: the window's own handler (events without a control), the
// handler of the event kind, the control handler, every browse list, every file-drop
// handler, and, with AUTOREFRESH, a refresh for each browse list whose range changed.
// A handler answering anything but Proceed ends the event's handling at once.
Outcome WindowController::Dispatch() {
  Outcome r = Outcome::Proceed;
  if (qor::FIELD() == 0) {
    r = OnWindowEvent();
    if (r != Outcome::Proceed) return r;
  }
  switch (qor::EVENT()) {
    case qor::event::Accepted: r = OnAccepted(); break;
    case qor::event::Rejected: r = OnRejected(); break;
    case qor::event::Selected: r = OnSelected(); break;
    case qor::event::NewSelection: r = OnNewSelection(); break;
    case qor::event::AlertKey:
      if (HISTORYKEY != 0 && qor::KEYCODE() == HISTORYKEY) RecallField(qor::FOCUS());
      break;
    default: break;
  }
  if (r != Outcome::Proceed) return r;
  if (qor::FIELD() != 0) r = OnControlEvent();
  ForEachRow<BrowseRegistration>(BROWSES, [](const BrowseRegistration& entry) { entry.BROWSE->ProcessEvent(); });
  ForEachRow<FileDropRegistration>(FILEDROPS, [](const FileDropRegistration& entry) { entry.FILEDROP->HandleEvent(); });
  if (AUTOREFRESH != 0) {
    ForEachRow<BrowseRegistration>(BROWSES, [this](const BrowseRegistration& entry) {
      if (entry.BROWSE->RefreshRange()) Refresh(0);
    });
  }
  return r;
}

Outcome WindowController::OnWindowEvent() {
  switch (qor::EVENT()) {
    case qor::event::OpenWindow:
      if ((INITED & kOpeningFinished) == 0) FinishOpening();
      if (FIRSTFIELD != 0) qor::SELECT(FIRSTFIELD);
      return Outcome::Proceed;
    case qor::event::LoseFocus:
      if (RESETONGAINFOCUS != 0) FORCEDRESET = 1;
      return Outcome::Proceed;
    case qor::event::GainFocus:
      if ((INITED & kOpeningFinished) != 0) {
        Refresh(0);
      } else {
        FinishOpening();
      }
      return Outcome::Proceed;
    case qor::event::Sized:
      // The first size change comes with the opening; only later ones are real resizes.
      if ((INITED & kFirstSizeSeen) != 0) {
        Refresh(0);
      } else {
        INITED |= kFirstSizeSeen;
      }
      return Outcome::Proceed;
    case qor::event::Completed: return OnCompleted();
    case qor::event::CloseWindow:
    case qor::event::CloseDown: return OnCloseRequest();
    default: return Outcome::Proceed;
  }
}

Outcome WindowController::OnAccepted() {
  const qor::ControlId accepted = qor::ACCEPTED();
  if (TOOLBAR != nullptr) {
    TOOLBAR->RouteAccepted(VCRREQUEST, *this);
    if (accepted == kToolbarRecallButton) RecallField(qor::FOCUS());
  }
  if (BUTTONS != nullptr) {
    for (int position = 1; position <= BUTTONS->records(); ++position) {
      const auto& button = *static_cast<const ButtonRegistration*>(BUTTONS->row(position));
      if (button.CONTROL != accepted) continue;
      CloseWith(static_cast<ResponseCode>(button.ACTION));
      return Outcome::Notified;
    }
  }
  if (OKCONTROL != 0 && OKCONTROL == accepted) BeginCompletion();
  return Outcome::Proceed;
}

Outcome WindowController::OnNewSelection() {
  if (qor::GetPropV(qor::prop::Type, qor::FIELD()) == qor::ctl::Sheet) {
    Refresh(0);
    if (AUTOTOOLBAR != 0 && TOOLBAR != nullptr) TOOLBAR->PickTarget(0);
  }
  return Outcome::Proceed;
}

Outcome WindowController::OnRejected() {
  qor::BEEP(150, 16);
  const qor::ControlId control = qor::FIELD();
  qor::DISPLAY(control);
  qor::SELECT(control);
  return Outcome::Proceed;
}

Outcome WindowController::OnControlEvent() { return Outcome::Proceed; }

Outcome WindowController::OnSelected() { return Outcome::Proceed; }

}  // namespace quillet
