// ErrorManager: the one place every failure and confirmation question is reported.
//
// Callers report a small error id. The manager finds the id's entry in its loaded tables
// (the built-in one first, then any a program adds), fills the placeholder tokens of the
// entry's message from the context of the failure, shows it in a message box whose
// buttons and icon follow from the entry's severity, and answers an Outcome telling the
// caller how to go on. Severities Internal and Halt, and any above Notified, end the
// program after their message.
//
// There is one manager for the program: set up first, torn down last. It holds no lock;
// all threads share its current entry and saved state, and its message boxes are modal
// on the calling thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "errors/outcome.h"
#include "platform/core/field_types.h"
#include "platform/core/queue.h"

namespace quillet {

// One loaded entry: the record of the ERRORS queue. TITLE and MESSAGE point into the
// bytes of the table the entry was loaded from.
struct ErrorEntry {
  std::uint16_t ID = 0;
  qor::TextRef MESSAGE;
  qor::TextRef TITLE;
  std::uint8_t FATALITY = 0;  // severity: an Outcome code, or 6..255
};

// A context text of the manager: at most 254 characters; longer values are cut.
using ErrorContextText = qor::CStr<255>;

// The exit level with which an error that ends the program ends the process, so that a
// script or launcher can tell it from a normal end (0).
inline constexpr int kHaltExitLevel = 1;

class ErrorManager {
 public:
  ErrorManager() = default;
  ErrorManager(const ErrorManager&) = delete;
  ErrorManager& operator=(const ErrorManager&) = delete;
  // Disposes of the queue if Teardown was never called.
  virtual ~ErrorManager();

  // --- Lifecycle -------------------------------------------------------------------

  // Creates the ERRORS queue and loads the built-in table through LoadTable. A second
  // Setup starts over with a fresh queue.
  void Setup();
  // Disposes of the ERRORS queue and clears the reference; without a queue it does
  // nothing. The manager must not report afterwards.
  void Teardown();

  // --- Reporting -------------------------------------------------------------------

  // CaptureState, then Report(id).
  Outcome Raise(std::uint16_t id);
  // MESSAGETEXT := text (cut to 254 characters, otherwise as given), then Raise(id).
  Outcome RaiseWith(std::uint16_t id, std::string_view text);
  // Select(id), then presents the entry by its severity through the virtual handlers:
  //   0 HandleQuiet → 0; 1 and 4 HandleAsk → 0 for Yes, 4 otherwise; 5 HandleInform → 5;
  //   3 HandleHalt, 2 HandleInternal, 6..255 HandleOther: end the program.
  // Uses the error state saved last; does not capture it. An id no table holds leaves
  // the first loaded entry current, and that entry is presented.
  Outcome Report(std::uint16_t id);
  // Select(id), then shows the expanded message with the caller's buttons (a sum of
  // qor::button codes) and default, a warning icon and the entry's title as caption.
  // Returns the button pressed. Neither captures the error state nor dispatches.
  int Prompt(std::uint16_t id, int buttons, int defaultButton);

  // --- Context -----------------------------------------------------------------------

  // Copies the runtime's error code and text and the file driver's code and message into
  // the four SAVE fields (texts without trailing blanks, cut to 254 characters).
  void CaptureState();
  // FILENAME := name, cut to 254 characters, without trailing blanks.
  void SetFileName(std::string_view name);

  // --- Entries -----------------------------------------------------------------------

  // Makes the last-loaded entry with this id current (FindEarlier from the last entry).
  void Select(std::uint16_t id);
  // Fetches the entries from position `start` down to 1, stopping at the first whose ID
  // is `id` (it is then current) and answering true. Not found: false, with the entry at
  // position 1 current, or nothing fetched when `start` is below 1.
  bool FindEarlier(std::uint16_t id, int start);
  // The current entry's message with its tokens replaced, each token everywhere (leftmost
  // first, case-sensitive) before the next one, in this order:
  //   "%FileErrorCode" SAVEFILEERRORCODE   "%FileError" SAVEFILEERROR   "%File" FILENAME
  //   "%ErrorCode" SAVEERRORCODE           "%ErrorText" SAVEERROR " (" SAVEERRORCODE ")",
  //     or, for code 90 (reported by the file driver), SAVEFILEERROR " (" SAVEFILEERRORCODE ")"
  //   "%Error" SAVEERROR   "%Message" MESSAGETEXT   "%Field" FIELDNAME
  //   "%Previous" the message, as stored, of the nearest earlier entry with the same id
  //     (empty when none); the current entry stays current.
  // Other "%" words stay as they are. A value is inserted once and never expanded again by
  // its own token. The result is cut to 1999 characters.
  std::string ExpandText();

  // The current entry (the ERRORS queue's record buffer); all zero before anything was
  // loaded or fetched.
  const ErrorEntry& Current() const { return entry_; }

  // --- Overridable presentation, in slot order ---------------------------------------

  // Appends the rows of a packed table (error_table.h) to ERRORS in stored order. Ids are
  // not checked for uniqueness. A table cut short loads its complete rows and stops at
  // the first row that does not fit in `table`. The bytes must outlive the manager.
  // Does nothing before Setup.
  virtual void LoadTable(std::span<const std::uint8_t> table);
  // Severity 0: shows nothing; answers Proceed.
  virtual Outcome HandleQuiet();
  // Severity 3: EndProgramWith(ExpandText()), a box with the error icon. Does not return
  // (its nominal result is Halt).
  virtual Outcome HandleHalt();
  // Severity 5: a box with the error icon and an OK button (what it tells is a failure).
  virtual void HandleInform();
  // Severities 6..255: handled as Internal.
  virtual Outcome HandleOther();
  // Severity 2: handled as Halt.
  virtual Outcome HandleInternal();
  // Severities 1 and 4: a warning box with Yes and No, Yes preselected; Proceed for Yes,
  // Declined for any other answer.
  virtual Outcome HandleAsk();

  // --- Fields, in declared order -----------------------------------------------------

  qor::Queue* ERRORS = nullptr;        // all loaded entries in load order; owned
  ErrorContextText FIELDNAME;          // "%Field": set by callers, never by the manager
  ErrorContextText FILENAME;           // "%File": set by SetFileName
  ErrorContextText MESSAGETEXT;        // "%Message": set by RaiseWith
  ErrorContextText SAVEERROR;          // runtime's error text at the last CaptureState
  std::int32_t SAVEERRORCODE = 0;      // runtime's error code at the last CaptureState
  ErrorContextText SAVEFILEERROR;      // driver's message at the last CaptureState
  ErrorContextText SAVEFILEERRORCODE;  // driver's code, as text, at the last CaptureState

 protected:
  // An information box with `message` followed by "  Press OK to end this application"
  // and the current entry's title as caption, then the runtime's halt with exit level
  // kHaltExitLevel and that title. Does not return.
  [[noreturn]] void EndProgramWith(std::string_view message);

 private:
  std::string CaptionText() const;
  ErrorEntry entry_;  // the record buffer of ERRORS
};

}  // namespace quillet
