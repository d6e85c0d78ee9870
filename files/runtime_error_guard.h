// RuntimeErrorGuard: keeps the runtime's error state across bookkeeping calls.
//
// Queue fetches and writes set the runtime's error code (0 on success). Code that only
// keeps the framework's own lists must not wipe out the error of a runtime call that a
// caller is about to look at or report, so it runs inside one of these guards.
#pragma once

#include <string>

#include "platform/core/error_state.h"

namespace quillet {

class RuntimeErrorGuard {
 public:
  RuntimeErrorGuard()
      : code_(qor::ERRCODE()),
        text_(qor::ERROR()),
        driverCode_(qor::FILEERRORCODE()),
        driverMessage_(qor::FILEERRORMSG()) {}
  ~RuntimeErrorGuard() {
    if (code_ == 0) {
      qor::ClearError();
    } else {
      qor::SetError(code_, text_, driverCode_, driverMessage_);
    }
  }
  RuntimeErrorGuard(const RuntimeErrorGuard&) = delete;
  RuntimeErrorGuard& operator=(const RuntimeErrorGuard&) = delete;

 private:
  int code_;
  std::string text_, driverCode_, driverMessage_;
};

}  // namespace quillet
