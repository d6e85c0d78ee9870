// What an update form does around its request: the values of the window controller's
// INSERTACTION, DELETEACTION and CANCELACTION (window_controller.h). The numbers are the
// fields' own: a derived form sets them as numbers too.
#pragma once

#include <cstdint>

namespace quillet {

// After a successful insert (INSERTACTION).
namespace insert_action {
inline constexpr std::uint8_t NotPrimed = 0;      // PrepareRequest does not prime an insert
inline constexpr std::uint8_t Close = 2;          // close the window, Completed (Setup's)
inline constexpr std::uint8_t AddAnother = 3;     // a fresh record, the form stays
inline constexpr std::uint8_t AskForAnother = 4;  // ask "add another record?": Yes stays, No closes
}  // namespace insert_action

// When a delete happens (DELETEACTION); any other value: when the form is completed.
namespace delete_action {
inline constexpr std::uint8_t AtOnceAsking = 2;  // PrepareRequest deletes after the confirmation (Setup's)
inline constexpr std::uint8_t AtOnce = 4;        // PrepareRequest deletes without a question
}  // namespace delete_action

// What closing a changed form does (CANCELACTION, bits; 0: no check).
namespace cancel_action {
inline constexpr std::uint8_t Save = 1;  // saves it
inline constexpr std::uint8_t Ask = 2;   // asks first (with Save: Yes, No and Cancel; Setup's)
}  // namespace cancel_action

}  // namespace quillet
