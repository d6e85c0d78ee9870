/*
 * Checks a file declaration and writes it as canonical text lines that can be compared with those
 * of another declaration. ValidateDeclaration is meant to pass first: the label rules keep blanks
 * out of the lines, and the type rule keeps "unstorable" out of them.
 */
#include "platform/storage/file_decl.h"

#include <cctype>
#include <set>

#include "platform/core/text.h"

namespace qor {
namespace {

// A colon at either end is refused; "DAT:" would otherwise leave ColumnNameOf with an empty column
// name. The unsigned char matters because std::isalnum is undefined for negative values.
bool IsLabelText(const std::string& label) {
  if (label.empty() || label.size() > 64) return false;
  for (unsigned char c : label) {
    if (!(std::isalnum(c) || c == '_' || c == ':')) return false;
  }
  return label.front() != ':' && label.back() != ':';
}

// A null stored name in the type's traits is what marks it as unfit for a file.
bool IsStorable(FieldType type) { return TraitsOf(type).storedName != nullptr; }

// Column names the driver keeps for itself.
bool IsReservedColumn(const std::string& column) { return Upper(column).rfind("KVD_", 0) == 0; }

}  // namespace

const char* FieldTypeName(FieldType type) {
  const char* name = TraitsOf(type).storedName;
  return name != nullptr ? name : "unstorable";
}

// Cuts at the last colon: "A:B:C" gives "C", and a label without a colon is returned whole.
std::string ColumnNameOf(const std::string& label) {
  auto colon = label.rfind(':');
  return colon == std::string::npos ? label : label.substr(colon + 1);
}

// Stops at the first problem found. Labels are shared by fields, keys and memos, column names only
// by fields and memos: a key "K:X" may stand beside a field "DAT:X", but a memo "K:X" may not.
std::string ValidateDeclaration(const FileDecl& decl) {
  if (decl.name.empty()) return "the file has no name";
  const auto& fields = decl.layout.fields();
  if (fields.empty()) return "the record has no fields";
  std::set<std::string> labels;   // upper-cased labels of fields, keys and memos
  std::set<std::string> columns;  // upper-cased column names of fields and memos
  // Checks a label and reserves it in one step, so it must run once per item; a second call for
  // the same label reports it as declared twice.
  auto claim = [&](const std::string& label, const char* what) -> std::string {
    if (!IsLabelText(label)) return std::string(what) + " label '" + label + "' is not made of A-Z, 0-9, _ and :";
    if (!labels.insert(Upper(label)).second) return std::string(what) + " label '" + label + "' is declared twice";
    return {};
  };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDecl& field = fields[i];
    std::string where = "field " + std::to_string(i + 1);
    if (auto problem = claim(field.label, "field"); !problem.empty()) return where + ": " + problem;
    if (!IsStorable(field.type)) return where + " (" + field.label + "): its type cannot be stored in a file";
    // The sum is made in 64 bits: in 32 bits, offset 4294967290 plus size 10 would wrap to 4 and
    // pass. A field may end exactly at the record's end, such as offset 90 with size 10 in a
    // record of 100. Fields may overlap.
    if (field.size == 0 || std::uint64_t{field.offset} + field.size > decl.layout.recordSize()) {
      return where + " (" + field.label + "): it does not lie inside the record";
    }
    std::string column = ColumnNameOf(field.label);
    if (IsReservedColumn(column)) return where + " (" + field.label + "): names starting with KVD_ are the driver's";
    if (!columns.insert(Upper(column)).second)
      return where + " (" + field.label + "): its name without prefix is taken";
  }
  for (const MemoDecl& memo : decl.memos) {
    if (auto problem = claim(memo.label, "memo"); !problem.empty()) return problem;
    std::string column = ColumnNameOf(memo.label);
    if (IsReservedColumn(column) || !columns.insert(Upper(column)).second) {
      return "memo " + memo.label + ": its name without prefix is taken";
    }
    if (memo.size == 0) return "memo " + memo.label + " has size 0";
  }
  int primaries = 0;
  // A component's field number is checked here because it is 1-based and later written into the
  // key's line as it stands.
  for (const KeyDecl& key : decl.keys) {
    if (auto problem = claim(key.label, "key"); !problem.empty()) return problem;
    if (key.components.empty()) return "key " + key.label + " has no components";
    for (const KeyComponentDecl& component : key.components) {
      if (component.field < 1 || component.field > decl.layout.fieldCount()) {
        return "key " + key.label + " names field " + std::to_string(component.field) + ", which does not exist";
      }
    }
    if (key.primary) {
      ++primaries;
      if (key.duplicates) return "primary key " + key.label + " allows duplicates";
    }
  }
  if (primaries > 1) return "more than one primary key";
  return {};
}

// Any change to this wording, even a blank, makes the text differ from the one already stored in
// existing files. Labels are upper-cased so that their case makes no difference. A first key
// DAT:BY_LNAME on field 1 ascending, with duplicates and ignoring case, gives "key 1 DAT:BY_LNAME
// dup nocase on +1".
std::vector<std::string> DeclarationText(const FileDecl& decl) {
  std::vector<std::string> lines;
  lines.push_back("record " + std::to_string(decl.layout.recordSize()) + " prefix " + Upper(decl.prefix));
  const auto& fields = decl.layout.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDecl& field = fields[i];
    lines.push_back("field " + std::to_string(i + 1) + " " + Upper(field.label) + " " + FieldTypeName(field.type) +
                    " size " + std::to_string(field.size) + " at " + std::to_string(field.offset));
  }
  for (std::size_t i = 0; i < decl.keys.size(); ++i) {
    const KeyDecl& key = decl.keys[i];
    std::string line = "key " + std::to_string(i + 1) + " " + Upper(key.label) + (key.duplicates ? " dup" : " unique") +
                       (key.noCase ? " nocase" : " case") + (key.primary ? " primary" : "") + " on";
    for (const KeyComponentDecl& component : key.components) {
      line += (component.ascending ? " +" : " -") + std::to_string(component.field);
    }
    lines.push_back(line);
  }
  for (std::size_t i = 0; i < decl.memos.size(); ++i) {
    lines.push_back("memo " + std::to_string(i + 1) + " " + Upper(decl.memos[i].label) + " size " +
                    std::to_string(decl.memos[i].size));
  }
  return lines;
}

}  // namespace qor
