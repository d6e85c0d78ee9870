// The runtime's error state: the code and text of the last failed runtime call, and the
// file driver's own code and message when the driver reported the failure.
//
// Every runtime call that can fail sets the state (0 and empty texts on success, where
// the call says it does). The state belongs to the calling thread.
#pragma once

#include <string>
#include <string_view>

namespace qor {

int ERRCODE();                // 0: no error
std::string ERROR();          // the runtime's text for ERRCODE(), empty for 0
std::string FILEERRORCODE();  // the driver's own code as text, empty when none
std::string FILEERRORMSG();   // the driver's own message, empty when none

// FILEERRORCODE() of a write on a server whose answer was lost (transaction_resolution_unknown):
// it may have been made or not.
inline constexpr const char* kOutcomeUnknown = "08007";

// The runtime's errors that the system tests (file errors of the keyed-file services,
// and the queue's entry-not-found).
namespace err {
inline constexpr int NoError = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int AccessDenied = 5;
inline constexpr int EntryNotFound = 30;
inline constexpr int NoRecord = 33;
inline constexpr int DuplicateKey = 40;
inline constexpr int RecordHeld = 43;
inline constexpr int InvalidKeyFile = 46;
inline constexpr int AlreadyOpen = 52;
inline constexpr int NoTransactions = 80;
inline constexpr int RecordChanged = 89;
inline constexpr int DriverError = 90;
inline constexpr int EntryRefused = 120;  // an entry's text does not read through its picture
}  // namespace err

// The runtime's standard text for a code ("File Not Found" for 2, ...).
std::string ErrorTextFor(int code);

// For the platform's own calls: set or clear the state.
void SetError(int code);  // text from ErrorTextFor, no driver state
void SetError(int code, std::string_view text);
// A failure with the driver's own code and message (code is usually err::DriverError).
void SetError(int code, std::string_view text, std::string_view driverCode, std::string_view driverMessage);
void ClearError();

}  // namespace qor
