// FileDecl: the declaration of one keyed file of the runtime, as a program states it once
// in its data dictionary: the file's name, its field prefix, the driver that stores it,
// the fixed layout of its record buffer, its keys and its memo parts.
//
//   qor::FileDecl decl;
//   decl.name = "Data.kvd"; decl.prefix = "DAT"; decl.driver = "KORVANTE";
//   decl.layout = qor::RecordLayout::Of<DataRecord>().add("DAT:LNAME", &DataRecord::LNAME)...;
//   decl.keys.push_back({"DAT:BY_LNAME", {{1, true}}, /*duplicates*/ true, /*noCase*/ true});
//
// The declaration is also what the driver stores inside the file, so that a file is never
// read with a declaration it was not made for (see DeclarationText).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/record_layout.h"

namespace qor {

// One component of a key: a field of the record (1-based field number) and its direction.
struct KeyComponentDecl {
  int field = 0;
  bool ascending = true;
};

struct KeyDecl {
  std::string label;  // e.g. "DAT:BY_LNAME"
  std::vector<KeyComponentDecl> components;
  bool duplicates = true;  // several records may share one key value
  bool noCase = false;     // text components compare upper-cased (Windows-1252 case mapping)
  bool primary = false;    // the file's primary key (at most one; never allows duplicates)
};

// A memo part: a text of up to `size` characters kept beside the fixed record buffer.
struct MemoDecl {
  std::string label;  // e.g. "DAT:NOTES"
  std::uint32_t size = 0;
};

struct FileDecl {
  std::string name;    // the file's name (a path, relative to the working directory)
  std::string prefix;  // the field prefix, e.g. "DAT"
  std::string driver = "KORVANTE";
  RecordLayout layout;  // the record buffer's fields
  std::vector<KeyDecl> keys;
  std::vector<MemoDecl> memos;
  // The text fields (1-based) a new file of the declaration gets a search index over
  // (search_index.h). Not part of the file's format: a file may have the index over other
  // fields, or none, and still be a file of this declaration.
  std::vector<int> searchFields;
};

// Checks what the driver relies on: labels of fields, keys and memos made only of
// [A-Za-z0-9_:] and unique (ignoring case, also once the prefix is taken off), field types
// a file can store (texts, integers, reals, dates), fields inside the record, key
// components naming existing fields, at most one primary key and a primary key without
// duplicates. Returns an empty text when the declaration is sound, else what is wrong.
std::string ValidateDeclaration(const FileDecl& decl);

// The declaration in its canonical text form, one line per item (fields, keys, memos),
// independent of the file's name. Two declarations describe the same file format exactly
// when their texts are equal; the driver stores this text in the file.
std::vector<std::string> DeclarationText(const FileDecl& decl);

// The name of a field type in a declaration's text ("text", "cstring", "pstring", "int8",
// "uint8", "int16", "uint16", "int32", "uint32", "real", "date"); "unstorable" for a type
// a file cannot hold (ValidateDeclaration rejects those).
const char* FieldTypeName(FieldType type);

// The column name of a label in the file's table: the label without its "PREFIX:" part.
std::string ColumnNameOf(const std::string& label);

}  // namespace qor
