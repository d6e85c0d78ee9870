// Outcome: the small result and severity codes of the framework.
//
// One set of numbers serves as the severity of an error-table entry and as the result of
// the error manager's Report; file, view, browse and window operations answer the same
// numbers. The window controller reads three of them its own way: Proceed goes on, Halt
// leaves the event loop, Notified marks an event as dealt with.
#pragma once

#include <cstdint>

namespace quillet {

enum class Outcome : std::uint8_t {
  Proceed = 0,   // nothing is wrong, or the user answered Yes
  Confirm = 1,   // as a severity: ask a Yes/No question
  Internal = 2,  // as a severity: a fault of the program's own logic, handled as Halt
  Halt = 3,      // hard failure; as a severity: tell the user, then end the program
  Declined = 4,  // the user did not answer Yes; as a severity: handled like Confirm
  Notified = 5,  // the user was told; the operation was not done
};

// The code as the runtime stores it (table entries keep severities as bytes).
constexpr std::uint8_t CodeOf(Outcome outcome) { return static_cast<std::uint8_t>(outcome); }

}  // namespace quillet
