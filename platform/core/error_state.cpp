#include "platform/core/error_state.h"

namespace qor {
namespace {

// Set once the calling thread's error state has been destroyed (trivially destructible,
// so it stays readable to the end).
thread_local bool tStateGone = false;

struct ErrorState {
  int code = 0;
  std::string text;
  std::string driverCode;
  std::string driverMessage;
  ~ErrorState() { tStateGone = true; }
};

ErrorState& State() {
  thread_local ErrorState state;
  if (!tStateGone) return state;
  // The process is ending (exit destroys the main thread's state before the destructors
  // of static objects, which may still report): they share one state that lives on.
  static ErrorState* const afterExit = new ErrorState;
  return *afterExit;
}

}  // namespace

int ERRCODE() { return State().code; }
std::string ERROR() { return State().text; }
std::string FILEERRORCODE() { return State().driverCode; }
std::string FILEERRORMSG() { return State().driverMessage; }

std::string ErrorTextFor(int code) {
  switch (code) {
    case err::NoError: return {};
    case err::FileNotFound: return "File Not Found";
    case err::AccessDenied: return "Access Denied";
    case err::EntryNotFound: return "Entry Not Found";
    case err::NoRecord: return "Record Not Available";
    case err::DuplicateKey: return "Creates Duplicate Key";
    case err::RecordHeld: return "Record Is Already Held";
    case err::InvalidKeyFile: return "Key File Must Be Rebuilt";
    case err::AlreadyOpen: return "File Already Open";
    case err::NoTransactions: return "Function Not Supported";
    case err::RecordChanged: return "Record Changed By Another Station";
    case err::DriverError: return "File System Error";
    case err::EntryRefused: return "Entry Not Valid";
    default: return "Error " + std::to_string(code);
  }
}

void SetError(int code) { SetError(code, ErrorTextFor(code), {}, {}); }

void SetError(int code, std::string_view text) { SetError(code, text, {}, {}); }

void SetError(int code, std::string_view text, std::string_view driverCode, std::string_view driverMessage) {
  ErrorState& state = State();
  state.code = code;
  state.text.assign(text);
  state.driverCode.assign(driverCode);
  state.driverMessage.assign(driverMessage);
}

void ClearError() { SetError(err::NoError, {}, {}, {}); }

}  // namespace qor
