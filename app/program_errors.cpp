/*
 * Gives a missing data file its own halt message, with the full path and two ready kvd commands;
 * other halts go to the base class.
 */
#include "app/program_errors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "errors/error_ids.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"

namespace quillet {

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

Outcome ProgramErrors::HandleHalt() {
  const bool missingFile = Current().ID == error_id::kAccessError && SAVEERRORCODE == qor::err::FileNotFound;
  if (!missingFile) return ErrorManager::HandleHalt();
  // Paths are the system's bytes (UTF-8); the message is in the program's character set.
  const std::string path = qor::Utf8ToCp1252(FullDataFilePath(qor::TrimRight(FILENAME.view())));
  // Set before ExpandText builds the message, so that it names the full path.
  SetFileName(path);
  const std::string word = ShellWord(path);
  EndProgramWith(ExpandText() + "  To make one, run \"kvd create " + word + "\" (an empty file) or \"kvd generate " +
                 word + " 1000\" (1,000 sample people).");
}

}  // namespace quillet
