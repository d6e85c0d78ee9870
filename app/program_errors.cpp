#include "app/program_errors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "errors/error_ids.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"

namespace quillet {

namespace {

// The driver's codes of a file that is no data file: SQLite's "file is not a database"
// (an empty file, text, anything without SQLite's header), and a database the driver
// did not make (another program's SQLite file).
constexpr std::string_view kNotADatabase = "26";
constexpr std::string_view kNotTheDrivers = "declaration";

}  // namespace

std::string FullDataFilePath(std::string_view name) {
  // Resolving a URI as a path would put the working directory in front of it.
  if (name.empty() || name.find("://") != std::string_view::npos) return std::string(name);
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(name), failed);
  // Normalising works on the text alone: /home/ann/../bob/Data.kvd becomes /home/bob/Data.kvd
  // without following links. If the path cannot be made absolute, the name stays as given.
  return failed ? std::string(name) : full.lexically_normal().string();
}

std::string ShellWord(std::string_view name) {
  // An empty name is not plain, so it becomes '' and still counts as one word. Bytes from 0x80 up
  // pass, which keeps accented letters unquoted.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_./:@%+,=-").find(c) != std::string_view::npos || static_cast<unsigned char>(c) >= 0x80;
  });
  if (plain) return std::string(name);
  std::string word = "'";
  // A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
  // quote and reopens it: O'Hara.kvd becomes 'O'\''Hara.kvd'.
  for (char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string WhyNotOpened(std::string_view name, int code, std::string_view driverCode, std::string_view driverMessage) {
  const bool onThisMachine = name.find("://") == std::string_view::npos;
  std::error_code failed;
  if (onThisMachine && std::filesystem::is_directory(std::filesystem::path(name), failed))
    return std::string(name) + " is a folder, not a Quillet data file";
  if (driverCode == kNotADatabase || driverCode == kNotTheDrivers) {
    const bool empty = onThisMachine && std::filesystem::file_size(std::filesystem::path(name), failed) == 0 && !failed;
    return std::string(name) + (empty ? " is empty: it" : "") + " is not a Quillet data file";
  }
  // A refusal says why (permissions, another station's exclusive open, the server's
  // answer to the login) instead of only "Access Denied".
  if (code == qor::err::AccessDenied && !driverMessage.empty()) return std::string(driverMessage);
  return {};
}

Outcome ProgramErrors::HandleHalt() {
  if (Current().ID != error_id::kAccessError) return ErrorManager::HandleHalt();
  const std::string name(qor::TrimRight(FILENAME.view()));
  // Paths are the system's bytes (UTF-8); the message is in the program's character set.
  const std::string path = qor::Utf8ToCp1252(FullDataFilePath(name));
  SetFileName(path);
  if (SAVEERRORCODE == qor::err::FileNotFound) {
    const std::string word = ShellWord(path);
    EndProgramWith(ExpandText() + "  To make one, run \"kvd create " + word + "\" (an empty file) or \"kvd generate " +
                   word + " 1000\" (1,000 sample people).");
  }
  const std::string why = WhyNotOpened(name, SAVEERRORCODE, SAVEFILEERRORCODE.view(), SAVEFILEERROR.view());
  if (!why.empty()) {
    // Told as the driver's own reason, with the driver's code after it.
    qor::StoreCString(SAVEFILEERROR.bytes, sizeof SAVEFILEERROR.bytes, qor::Utf8ToCp1252(why));
    if (SAVEFILEERRORCODE.view().empty())
      qor::StoreCString(SAVEFILEERRORCODE.bytes, sizeof SAVEFILEERRORCODE.bytes, std::to_string(SAVEERRORCODE));
    SAVEERRORCODE = qor::err::DriverError;
  }
  EndProgramWith(ExpandText());
}

}  // namespace quillet
