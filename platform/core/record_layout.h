// RecordLayout: the fields of a fixed-layout record (a queue's entry, a file's record).
//
// Field numbers count from 1 in declaration order, as the runtime's WHAT calls and
// queue keys use them. A layout is built once from a struct's members:
//
//   struct Entry { std::int32_t CONTROL; std::uint8_t ACTION; };
//   static const qor::RecordLayout kEntry = qor::RecordLayout::Of<Entry>()
//       .add("CONTROL", &Entry::CONTROL).add("ACTION", &Entry::ACTION);
//
// A built layout is only read, so one layout may serve any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/field_ref.h"

namespace qor {

struct FieldDecl {
  std::string label;  // as the runtime names it, e.g. "PER:NAME"; may be empty
  FieldType type = FieldType::None;
  std::uint32_t offset = 0;  // bytes from the record's start
  std::uint32_t size = 0;    // bytes the field occupies
};

class RecordLayout {
 public:
  RecordLayout() = default;
  explicit RecordLayout(std::uint32_t recordSize) : size_(recordSize) {}

  // A builder for the members of Record; the record size is sizeof(Record).
  template <typename Record>
  static RecordLayout Of() {
    return RecordLayout(sizeof(Record));
  }

  // Appends a member of Record as the next field.
  template <typename Record, typename Member>
  RecordLayout& add(std::string label, Member Record::*member) {
    static const Record probe{};
    auto offset = static_cast<std::uint32_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                             reinterpret_cast<const char*>(&probe));
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a Reference field is a pointer; its size is the pointer's
    fields_.push_back({std::move(label), FieldTypeOf<Member>(), offset, sizeof(Member)});
    return *this;
  }
  // Appends a field by explicit type, offset and size (declarations read from a file).
  RecordLayout& add(FieldDecl field) {
    fields_.push_back(std::move(field));
    return *this;
  }

  std::uint32_t recordSize() const { return size_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // Field n (1-based); a number outside 1..fieldCount() gives an empty declaration.
  const FieldDecl& field(int n) const;
  // The field number whose label equals the text ignoring case, 0 when none.
  int find(std::string_view label) const;
  // A FieldRef to field n inside the record at `record`; empty for a bad n, a null record,
  // or a declaration that reaches past recordSize().
  FieldRef ref(void* record, int n) const;
  const std::vector<FieldDecl>& fields() const { return fields_; }

 private:
  std::uint32_t size_ = 0;
  std::vector<FieldDecl> fields_;
};

// Clears every field of the record at `record` as FieldRef::clear(direction) does (0
// blanks and zeros, 1 the highest values, -1 the lowest); bytes outside the fields stay.
void ClearRecord(const RecordLayout& layout, void* record, int direction = 0);

}  // namespace qor
