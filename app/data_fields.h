// The fields of the data file, declared once.
//
// Every row of the table below is one field of DataRecord, in record order; everything
// else that knows the fields is made from it: the record and its layout (app/data_file.h),
// the browse window's list queue (app/browse_row.h), the list's column format and the
// update form with its control numbers (resources/window_resources.cpp), the queryable
// fields (app/data_query.cpp), kvd's help and CSV columns, and the field lists of kvd(1)
// and its bash completion (packaging/write_fields.cpp). Adding a field is adding a row
// (docs/architecture.md, "Adding a field of the data file").
//
// The columns of a row:
//   member   the record's member, and the field's label after the prefix (LNAME: DAT:LNAME)
//   role     what the field holds, for code that needs one field (DataField::LastName)
//   type     the member's type: char[n] a text of n bytes, qor::Date a date
//   header   the list's column header
//   width    the column's width in dialog units
//   picture  how the list and the form show the value
//   caption  the field's name for people: the form's label (with a colon), the query's title
//   flags    kQueryable: offered by the query; kSearched: new files give it a search index;
//            kKeyed: the component of the key DAT:BY_LNAME
//
// The list shows the listed fields, in this order, as its columns 1, 2, ...; they come
// before the others. Needing only platform/core, this header also serves the platform's
// tests and the window resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"

namespace quillet {

enum DataFieldFlag : unsigned {
  kQueryable = 1,
  kSearched = 2,
  kKeyed = 4,
};

// clang-format off
#define QUILLET_LISTED_DATA_FIELDS(X)                                                                         \
  /*member      role          type       header                                width picture  caption       flags */ \
  X(LNAME,       LastName,     char[20],  "LName",                              80,   "@s20",  "Last name",  kQueryable | kSearched | kKeyed) \
  X(FNAME,       FirstName,    char[20],  "FName",                              80,   "@s20",  "First name", kQueryable | kSearched) \
  X(ADD1,        Address,      char[20],  "Address",                            80,   "@s20",  "Address",    kQueryable) \
  X(CITYFROM,    City,         char[20],  "City",                               80,   "@s20",  "City",       kQueryable) \
  X(STATEFROM,   State,        char[20],  "State name with a very long header", 80,   "@s20",  "State",      kQueryable) \
  X(ZIPFROM,     Zip,          char[20],  "Zip",                                80,   "@s20",  "Zip",        kQueryable) \
  X(COUNTRYFROM, Country,      char[20],  "Country",                            80,   "@s20",  "Country",    kQueryable) \
  X(SEX,         Sex,          char[1],   "Sex",                                16,   "@s1",   "Sex",        kQueryable) \
  X(LA_DATE,     LastActivity, qor::Date, "Date",                               64,   "@d02b", "Date",       0)
#define QUILLET_UNLISTED_DATA_FIELDS(X)                                                                       \
  X(ENTERED_DATE, Entered,     qor::Date, "",                                   0,    "@d02b", "Entered",    0)
// clang-format on

// Every field, in record order.
#define QUILLET_DATA_FIELDS(X) QUILLET_LISTED_DATA_FIELDS(X) QUILLET_UNLISTED_DATA_FIELDS(X)

// The prefix of the field labels.
#define QUILLET_DATA_PREFIX "DAT"
inline constexpr const char* kDataPrefix = QUILLET_DATA_PREFIX;
#define QUILLET_DATA_LABEL(member) QUILLET_DATA_PREFIX ":" #member

// A member of a record made from the table: `type` written as the table writes it.
template <typename T>
using DataMember = T;
#define QUILLET_DATA_MEMBER(member, role, type, ...) DataMember<type> member;

// What the fields hold, numbered as the fields (DataField::LastName is field 1).
enum class DataField : int {
  None = 0,
#define QUILLET_DATA_ROLE(member, role, ...) role,
  QUILLET_DATA_FIELDS(QUILLET_DATA_ROLE)
#undef QUILLET_DATA_ROLE
};

// One row of the table, for code that walks the fields.
struct DataFieldInfo {
  DataField role;
  const char* member;  // "LNAME"
  const char* label;   // "DAT:LNAME"
  qor::FieldType type;
  std::uint32_t size;
  bool listed;
  const char* header;
  int width;
  const char* picture;
  const char* caption;
  unsigned flags;

  constexpr bool has(DataFieldFlag flag) const { return (flags & flag) != 0; }
  constexpr bool isText() const { return type == qor::FieldType::FixedText; }
  constexpr int number() const { return static_cast<int>(role); }
};

#define QUILLET_DATA_INFO(listed, member, role, type, header, width, picture, caption, flags) \
  DataFieldInfo{DataField::role,                                                              \
                #member,                                                                      \
                QUILLET_DATA_LABEL(member),                                                   \
                qor::FieldTypeOf<type>(),                                                     \
                sizeof(type),                                                                 \
                listed,                                                                       \
                header,                                                                       \
                width,                                                                        \
                picture,                                                                      \
                caption,                                                                      \
                flags},
#define QUILLET_LISTED_INFO(...) QUILLET_DATA_INFO(true, __VA_ARGS__)
#define QUILLET_UNLISTED_INFO(...) QUILLET_DATA_INFO(false, __VA_ARGS__)
inline constexpr DataFieldInfo kDataFields[] = {QUILLET_LISTED_DATA_FIELDS(QUILLET_LISTED_INFO)
                                                    QUILLET_UNLISTED_DATA_FIELDS(QUILLET_UNLISTED_INFO)};
#undef QUILLET_LISTED_INFO
#undef QUILLET_UNLISTED_INFO
#undef QUILLET_DATA_INFO

inline constexpr int kDataFieldCount = static_cast<int>(std::size(kDataFields));

// The fields the list shows: the first kListedFieldCount of the table.
inline constexpr int kListedFieldCount = [] {
  int n = 0;
  for (const DataFieldInfo& field : kDataFields) n += field.listed ? 1 : 0;
  return n;
}();

// The bytes of a record: the fields' sizes, one right after the other.
inline constexpr std::uint32_t kDataRecordSize = [] {
  std::uint32_t size = 0;
  for (const DataFieldInfo& field : kDataFields) size += field.size;
  return size;
}();

// The file's one key, over the field marked kKeyed: its label, and the description the
// data dictionary declares it with (it fills the duplicate-key message).
inline constexpr const char* kByLnameLabel = "DAT:BY_LNAME";
inline constexpr const char* kByLnameDescription = "Dat:By_LName";

// The key's one component: the field marked kKeyed.
constexpr const DataFieldInfo& KeyedField() {
  for (const DataFieldInfo& field : kDataFields) {
    if (field.has(kKeyed)) return field;
  }
  return kDataFields[0];
}

}  // namespace quillet
