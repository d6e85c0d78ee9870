#include "platform/storage/file_format.h"

#include <charconv>

#include "platform/core/error_state.h"

namespace qor::storage {
namespace {

constexpr std::string_view kFormatWord = "format ";

// The version a format line names; 0 when it names none.
int VersionOf(const std::string& line) {
  if (line.rfind(kFormatWord, 0) != 0) return 0;
  int version = 0;
  const char* first = line.data() + kFormatWord.size();
  const char* last = line.data() + line.size();
  const auto [end, error] = std::from_chars(first, last, version);
  // The number must fill the rest of the line and be at least 1: "format 3" gives 3, while "format
  // 3x", "format -1" and a number too large for int give 0.
  return error == std::errc() && end == last && end != first && version >= 1 ? version : 0;
}

}  // namespace

std::string FormatLine() { return std::string(kFormatWord) + std::to_string(kFormatVersion); }

std::vector<DeclarationRow> DeclarationRows(const FileDecl& decl) {
  std::vector<DeclarationRow> rows{{kFormatLineNumber, FormatLine()}};
  std::int64_t number = kFormatLineNumber;
  for (std::string& line : DeclarationText(decl)) rows.emplace_back(++number, std::move(line));
  return rows;
}

bool JudgeDeclarationRows(const std::string& name, const std::vector<DeclarationRow>& rows, const FileDecl& decl,
                          int& version) {
  // Stands when no row is numbered 0, so such a file counts as format 1.
  version = kFirstFormatVersion;
  std::vector<std::string> stored;
  for (const auto& [number, text] : rows) {
    if (number != kFormatLineNumber) {
      stored.push_back(text);
      continue;
    }
    version = VersionOf(text);
    if (version == 0) {
      SetDriverError("format",
                     name + " names a file format that this version of Quillet does not know: \"" + text + "\"");
      return false;
    }
  }
  if (version > kFormatVersion) {
    SetDriverError("format", name + " was made by a later version of Quillet (file format " + std::to_string(version) +
                                 "; this version reads formats up to " + std::to_string(kFormatVersion) +
                                 "): open it with that version");
    return false;
  }
  const std::vector<std::string> declared = DeclarationText(decl);
  if (stored == declared) return true;
  // Finds the first differing line for the message. Where one list is only the start of the other,
  // i stops at its end and that side reads "nothing more".
  std::size_t i = 0;
  while (i < stored.size() && i < declared.size() && stored[i] == declared[i]) ++i;
  const std::string has = i < stored.size() ? "\"" + stored[i] + "\"" : "nothing more";
  const std::string wants = i < declared.size() ? "\"" + declared[i] + "\"" : "nothing more";
  SetDriverError("declaration", name + " was made for another declaration: the file has " + has +
                                    " where the program declares " + wants);
  return false;
}

bool StoreFormatLine(Connection& db, const std::string& table) {
  StatementUse store(db.statement("INSERT INTO " + table +
                                  "(line, text) VALUES(?, ?) ON CONFLICT (line) DO UPDATE SET text = excluded.text"));
  if (!store) return false;
  store.bindInt(1, kFormatLineNumber);
  store.bindText(2, FormatLine());
  return store.step() == Step::Done;
}

std::string EarlierFormatText() {
  return "made by an earlier version of Quillet; `kvd check --repair` brings it up to date, its records unchanged";
}

void SetEarlierFormatError(const std::string& name) {
  SetDriverError("format", name + " was " + EarlierFormatText(), err::InvalidKeyFile);
}

}  // namespace qor::storage
