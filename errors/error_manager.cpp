/*
 * Turns an error id into a message box and an outcome for the caller. Table rows are unpacked into
 * a queue whose record buffer is entry_, so each fetch overwrites the entry that the severity
 * switch, the message expansion and the caption read. Reporting therefore selects first and
 * presents afterwards, and whatever moves through the queue in between has to put the selected
 * entry back. Failure details come from saved copies, which must be captured before a report that
 * is to show them.
 */
#include "errors/error_manager.h"

#include <string>

#include "errors/error_table.h"
#include "errors/token_replace.h"
#include "platform/core/error_state.h"
#include "platform/core/record_layout.h"
#include "platform/core/text.h"
#include "platform/ui/dialogs.h"

namespace quillet {
namespace {

// An expanded message holds at most this many characters (a 2000-byte work buffer).
constexpr std::size_t kExpandedLimit = 1999;
// The runtime's code for a failure the file driver reports in its own terms.
constexpr std::int32_t kDriverReportedError = 90;
// The two leading blanks separate this from the message it is joined to. It is added after
// expansion, so it does not count against kExpandedLimit.
constexpr std::string_view kHaltSuffix = "  Press OK to end this application";

const qor::RecordLayout& EntryLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<ErrorEntry>()
                                              .add("ID", &ErrorEntry::ID)
                                              .add("MESSAGE", &ErrorEntry::MESSAGE)
                                              .add("TITLE", &ErrorEntry::TITLE)
                                              .add("FATALITY", &ErrorEntry::FATALITY);
  return layout;
}

// Stores a context text: cut to the field, then, when asked, without trailing blanks
// (so the stored text never ends in a blank).
void StoreContext(ErrorContextText& field, std::string_view value, bool trimTrailing) {
  qor::StoreCString(field.bytes, sizeof field.bytes, value);
  if (!trimTrailing) return;
  // The trimmed length never exceeds the stored length, so the new terminator stays inside the
  // field: "AB  " gets it at index 2, and a text of blanks alone becomes empty.
  const std::string_view trimmed = qor::TrimRight(field.view());
  field.bytes[trimmed.size()] = '\0';
}

}  // namespace

ErrorManager::~ErrorManager() { qor::DISPOSEqueue(ERRORS); }

void ErrorManager::Setup() {
  // Dropping the old queue first keeps a second Setup from leaking it. The new one must exist
  // before LoadTable, which returns at once while ERRORS is null.
  qor::DISPOSEqueue(ERRORS);
  entry_ = ErrorEntry{};
  ERRORS = qor::NEWqueue(EntryLayout(), &entry_);
  LoadTable(BuiltInErrorTable());
}

void ErrorManager::Teardown() { qor::DISPOSEqueue(ERRORS); }

void ErrorManager::LoadTable(std::span<const std::uint8_t> table) {
  if (ERRORS == nullptr || table.size() < 2) return;
  // The row count is stored low byte first: bytes 44 and 1 give 44 + 256 = 300 rows.
  const std::size_t rows = table[0] | (std::size_t{table[1]} << 8);
  std::size_t at = 2;
  // Makes a reference into the table, without copying, and moves `at` past it. The calls below
  // must therefore follow the stored order of the texts.
  const auto text = [&](std::size_t length) {
    qor::TextRef ref{reinterpret_cast<const char*>(table.data() + at), static_cast<std::uint32_t>(length)};
    at += length;
    return ref;
  };
  for (std::size_t row = 0; row < rows; ++row) {
    // id, severity and title length; then the title, the message length and the message.
    if (table.size() - at < 4) return;
    // Each length byte is read only once the check before it has shown that it lies in the table.
    // A title of 3 and a message of 10 need 5 + 3 + 10 = 18 bytes, just what `at` advances by
    // below. As `at` never passes the end, the unsigned subtraction cannot wrap.
    const std::size_t titleLength = table[at + 3];
    if (table.size() - at < 5 + titleLength) return;
    const std::size_t messageLength = table[at + 4 + titleLength];
    if (table.size() - at < 5 + titleLength + messageLength) return;

    entry_.ID = static_cast<std::uint16_t>(table[at] | (table[at + 1] << 8));
    entry_.FATALITY = table[at + 2];
    at += 4;
    entry_.TITLE = text(titleLength);
    at += 1;
    entry_.MESSAGE = text(messageLength);
    // Appends what entry_ holds at this moment, so all four members must be set before the call.
    qor::ADDqueue(*ERRORS);
  }
}

Outcome ErrorManager::Raise(std::uint16_t id) {
  CaptureState();
  return Report(id);
}

Outcome ErrorManager::RaiseWith(std::uint16_t id, std::string_view text) {
  // Trailing blanks are kept here, unlike in the captured texts. The text stays in MESSAGETEXT
  // after the report, so a later plain Raise whose message has "%Message" shows it again.
  StoreContext(MESSAGETEXT, text, false);
  return Raise(id);
}

Outcome ErrorManager::Report(std::uint16_t id) {
  Select(id);
  switch (entry_.FATALITY) {
    case CodeOf(Outcome::Proceed): return HandleQuiet();
    case CodeOf(Outcome::Confirm):
    case CodeOf(Outcome::Declined): return HandleAsk();
    case CodeOf(Outcome::Internal): return HandleInternal();
    case CodeOf(Outcome::Halt): return HandleHalt();
    case CodeOf(Outcome::Notified): HandleInform(); return Outcome::Notified;
    default: return HandleOther();
  }
}

int ErrorManager::Prompt(std::uint16_t id, int buttons, int defaultButton) {
  Select(id);
  // The order in which the two text arguments are evaluated does not matter: ExpandText fetches
  // the selected entry again if it had to leave it.
  return qor::MessageBox(ExpandText(), CaptionText(), qor::icon::Exclamation, buttons, defaultButton);
}

void ErrorManager::CaptureState() {
  SAVEERRORCODE = qor::ERRCODE();
  StoreContext(SAVEERROR, qor::ERROR(), true);
  StoreContext(SAVEFILEERRORCODE, qor::FILEERRORCODE(), true);
  StoreContext(SAVEFILEERROR, qor::FILEERRORMSG(), true);
}

void ErrorManager::SetFileName(std::string_view name) { StoreContext(FILENAME, name, true); }

void ErrorManager::Select(std::uint16_t id) {
  if (ERRORS == nullptr) return;
  // Searching from the end is what lets a table loaded later override an id of the built-in one.
  FindEarlier(id, qor::RECORDSqueue(*ERRORS));
}

bool ErrorManager::FindEarlier(std::uint16_t id, int start) {
  if (ERRORS == nullptr) return false;
  for (int position = start; position >= 1; --position) {
    // The fetch fills entry_, which the next line compares. With ids 5, 9, 5 loaded, a search for
    // 5 from position 3 stops at 3, and one from position 2 goes on to 1.
    qor::GETqueueptr(*ERRORS, position);
    if (entry_.ID == id) return true;
  }
  return false;
}

std::string ErrorManager::ExpandText() {
  std::string text(entry_.MESSAGE.view().substr(0, kExpandedLimit));
  const auto replace = [&text](std::string_view token, std::string_view value) {
    ReplaceEvery(text, token, value, kExpandedLimit);
  };

  // Longer tokens go before the shorter tokens that are their prefixes.
  replace("%FileErrorCode", SAVEFILEERRORCODE.view());
  // Were "%File" replaced before this, a file name of A.DAT would turn "%FileError" into
  // "A.DATError".
  replace("%FileError", SAVEFILEERROR.view());
  replace("%File", FILENAME.view());
  const std::string errorCode = std::to_string(SAVEERRORCODE);
  replace("%ErrorCode", errorCode);
  // A driver-reported failure shows the driver's own message and code instead of the
  // runtime's generic text.
  const std::string errorText =
      SAVEERRORCODE == kDriverReportedError
          ? std::string(SAVEFILEERROR.view()) + " (" + std::string(SAVEFILEERRORCODE.view()) + ")"
          : std::string(SAVEERROR.view()) + " (" + errorCode + ")";
  replace("%ErrorText", errorText);
  replace("%Error", SAVEERROR.view());
  // An inserted value is still open to the tokens that come after its own: "%Field" inside
  // MESSAGETEXT is replaced by the next line, while "%Error" there stays as it is.
  replace("%Message", MESSAGETEXT.view());
  replace("%Field", FIELDNAME.view());

  // "%Previous" brings in the message of the entry this one overrides, as stored.
  constexpr std::string_view kPrevious = "%Previous";
  if (ERRORS != nullptr && text.find(kPrevious) != std::string::npos) {
    // The position and id are noted before the search, since FindEarlier overwrites entry_ and
    // moves the queue's position.
    const int position = qor::POINTERqueue(*ERRORS);
    const std::uint16_t id = entry_.ID;
    std::string previous;
    // Starting one position lower keeps the entry from finding itself. The message is copied into
    // a string because the fetch that follows refills entry_.
    if (FindEarlier(id, position - 1)) previous = std::string(entry_.MESSAGE.view());
    // Brings the selected entry back, so that CaptionText and later readers of entry_ see its
    // title and not that of the overridden one.
    if (position >= 1) qor::GETqueueptr(*ERRORS, position);
    // This replacement comes last, so other tokens within the earlier message are shown
    // unexpanded.
    replace(kPrevious, previous);
  }
  return text;
}

std::string ErrorManager::CaptionText() const { return std::string(entry_.TITLE.view()); }

Outcome ErrorManager::HandleQuiet() { return Outcome::Proceed; }

// No return statement is needed because EndProgramWith is [[noreturn]]. The temporary string from
// ExpandText lives until that call ends, so the view passed on stays valid.
Outcome ErrorManager::HandleHalt() { EndProgramWith(ExpandText()); }

void ErrorManager::EndProgramWith(std::string_view message) {
  qor::MessageBox(std::string(message) + std::string(kHaltSuffix), CaptionText(), qor::icon::Hand, qor::button::Ok,
                  qor::button::Ok);
  qor::HALT(kHaltExitLevel, CaptionText());
}

void ErrorManager::HandleInform() {
  qor::MessageBox(ExpandText(), CaptionText(), qor::icon::Hand, qor::button::Ok, qor::button::Ok);
}

// The fatal severities form a chain of virtual calls: overriding HandleInternal also changes
// severities 6 to 255, and overriding HandleHalt changes those, severity 2 and severity 3.
Outcome ErrorManager::HandleOther() { return HandleInternal(); }

Outcome ErrorManager::HandleInternal() { return HandleHalt(); }

Outcome ErrorManager::HandleAsk() {
  const int pressed = qor::MessageBox(ExpandText(), CaptionText(), qor::icon::Exclamation,
                                      qor::button::Yes + qor::button::No, qor::button::Yes);
  return pressed == qor::button::Yes ? Outcome::Proceed : Outcome::Declined;
}

}  // namespace quillet
