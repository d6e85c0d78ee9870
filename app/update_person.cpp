#include "app/update_person.h"

#include "app/data_file.h"
#include "app/dictionary.h"
#include "app/program_objects.h"
#include "app/program_variables.h"
#include "errors/error_ids.h"
#include "platform/core/error_state.h"
#include "platform/core/field_ref.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "windows/alert_slots.h"
#include "windows/window_controller.h"

namespace quillet {

namespace {

constexpr const char* kWindowLabel = "UPDATEWINDOW";

const char* TitleFor(RequestCode request) {
  switch (request) {
    case RequestCode::Insert: return "Add a Person";
    case RequestCode::Change: return "Change a Person";
    default: return "Update a Person";
  }
}

class UpdatePersonWindow : public WindowController {
 public:
  ~UpdatePersonWindow() override { qor::freewindow(window_); }

  Outcome Setup() override {
    REQUEST = PendingRequest;
    PendingRequest = RequestCode::None;
    if (const Outcome base = WindowController::Setup(); base != Outcome::Proceed) return base;
    PRIMARY = &DataRelations();
    ERRORS = &AppErrors();
    VCRREQUEST = &NavigationRequest;
    OKCONTROL = update_window::Ok;
    FIRSTFIELD = update_window::FirstEntry;
    INSERTACTION = insert_action::AskForAnother;                     // "Do you want to add another record?"
    if (PrepareRequest() != Outcome::Proceed) return Outcome::Halt;  // done (or given up) without the form

    owner_ = qor::TARGET();
    if (!qor::pwopen(window_, kUpdatePersonWindow, kWindowLabel)) return Outcome::Halt;
    qor::SetPropS(qor::prop::Text, 0, TitleFor(REQUEST));
    const qor::RecordLayout& layout = DataFile().layout();
    for (int n = 0; n < update_window::Fields; ++n) {
      qor::SetPropF(qor::prop::Use, update_window::FirstEntry + n, layout.ref(&DataRecordBuffer(), n + 1));
    }
    AddButton(update_window::Cancel, ResponseCode::Cancelled);
    qor::SetPropV(qor::prop::AlertKey, 0, qor::key::Esc, alert_slot::Esc);
    if (owner_) {
      qor::OPENowned(window_, owner_);
    } else {
      qor::OPENwindow(window_);
    }
    OPENED = 1;
    qor::DISPLAY(0);
    ArmKeys();
    return Outcome::Proceed;
  }

  Outcome Teardown() override {
    const Outcome base = WindowController::Teardown();
    qor::freewindow(window_);
    if (owner_) qor::SETTARGET(owner_);
    owner_ = {};
    return base;
  }

  // Esc, wherever the focus is: as "Cancel". What was typed into the focused entry
  // counts first, so that closing asks whether to save it; a text that does not read
  // keeps the form open (the person is told why).
  Outcome Dispatch() override {
    if (qor::EVENT() == qor::event::AlertKey && qor::KEYCODE() == qor::key::Esc) {
      bool refused = false;
      if (const qor::ControlId focus = qor::FOCUS(); focus != 0) {
        qor::UPDATE(focus);
        refused = qor::ERRCODE() == qor::err::EntryRefused;
      }
      if (!refused) CloseWith(ResponseCode::Cancelled);
      return Outcome::Notified;
    }
    return WindowController::Dispatch();
  }

  // Enter in an entry completes the form as "OK" does.
  Outcome OnAccepted() override {
    const qor::ControlId accepted = qor::ACCEPTED();
    if (accepted != 0 && qor::GetPropV(qor::prop::Type, accepted) == qor::ctl::Entry) {
      BeginCompletion();
      return Outcome::Proceed;
    }
    return WindowController::OnAccepted();
  }

 private:
  qor::Window window_;
  qor::Window owner_;
};

}  // namespace

void UpdatePerson() {
  UpdatePersonWindow form;
  LastResponse = form.Execute();
}

}  // namespace quillet
