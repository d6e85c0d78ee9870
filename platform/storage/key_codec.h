// Key values in the runtime's collation, as byte strings that sort by plain byte
// comparison (memcmp, SQLite's BLOB order). Internal to the storage library.
//
// A key value is the concatenation of its components, each of fixed width:
//  - a text: its Windows-1252 bytes, cut or padded with blanks to the field's capacity,
//    so that byte order is the runtime's blank-padded text order; when the key ignores
//    case, its folded form instead (collation.h: upper case without accents), cut or
//    padded the same way;
//  - an integer or date: 8 bytes, big-endian, sign bit flipped; a real: 8 bytes of its
//    IEEE form made monotonic;
//  - a descending component: the same bytes complemented.
// A key that ignores case and allows duplicates then holds the exact texts of its text
// components (each as a case-counting component), so that values equal when folded are
// ordered by their exact text. A key that allows duplicates ends with the record number
// (8 bytes), so that equal values keep a stable order and every key value names one
// record. (A unique key that ignores case holds no exact texts: values equal when folded
// are duplicates.) One BLOB column per
// key holds this value and one index orders it, so every keyset read is one seek.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_ref.h"
#include "platform/storage/file_decl.h"

namespace qor::storage {

struct KeyPart {
  int field = 0;  // 1-based field number in the record
  FieldType type = FieldType::None;
  std::uint32_t width = 0;  // encoded bytes
  bool ascending = true;
  bool text = false;
};

struct KeyShape {
  std::vector<KeyPart> parts;
  bool noCase = false;
  bool withRecordNumber = false;  // duplicates allowed: the record number ends the value
  std::uint32_t valueWidth = 0;   // bytes of the components, without exact texts and record number
  std::uint32_t tieWidth = 0;     // bytes of the exact texts that break ties of folded values
  std::string column;             // "kvd_key_BY_LNAME"
  std::string index;              // "kvd_index_BY_LNAME"
};

KeyShape MakeKeyShape(const FileDecl& decl, int keyNumber);

// Appends one component's encoding of a text value (Windows-1252), folded (collation.h)
// when `folded`.
void AppendText(std::string& out, std::string_view text, std::uint32_t width, bool folded, bool ascending);
// Appends one component's encoding of a number.
void AppendInteger(std::string& out, std::int64_t value, bool ascending);
void AppendReal(std::string& out, double value, bool ascending);
// Appends the encoding of one part taken from a field.
void AppendField(std::string& out, const KeyPart& part, const FieldRef& value, bool noCase);
void AppendRecordNumber(std::string& out, std::int64_t id);

// The key value of the record at `record`: its first `parts` components (all when
// negative), with the exact texts and the record number when the shape carries them and
// all parts are taken.
std::string EncodeKey(const KeyShape& shape, const RecordLayout& layout, void* record, std::int64_t id, int parts = -1);

// The highest key value that starts with `prefix` (prefix followed by 0xFF bytes up to the
// key's full width): the upper end of a prefix range.
std::string PrefixCeiling(std::string_view prefix, std::uint32_t fullWidth);
std::uint32_t FullWidth(const KeyShape& shape);

// Hexadecimal text of bytes and back (positions carry key values this way).
std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string& bytes);

}  // namespace qor::storage
