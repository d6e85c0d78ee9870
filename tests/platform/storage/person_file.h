// The declared file of the storage tests and their station process: a small record with
// every kind of key (case-ignoring with duplicates, unique, two components one descending).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/core/field_types.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "tests/support/declaration_builder.h"

namespace storage_test {

#pragma pack(push, 1)
struct Person {
  char NAME[12];
  char CITY[10];
  std::int32_t AGE;
  qor::Date BORN;
  qor::CStr<8> CODE;
  double SCORE;
};
#pragma pack(pop)

inline qor::FileDecl PersonDeclaration(const std::string& path, bool withMemo = false,
                                       std::vector<int> searchFields = {}) {
  using qor::testing::kDuplicates, qor::testing::kNoCase, qor::testing::kPrimary;
  qor::testing::DeclarationBuilder decl = qor::testing::DeclarationBuilder::Of<Person>(path, "PER")
                                              .field("NAME", &Person::NAME)
                                              .field("CITY", &Person::CITY)
                                              .field("AGE", &Person::AGE)
                                              .field("BORN", &Person::BORN)
                                              .field("CODE", &Person::CODE)
                                              .field("SCORE", &Person::SCORE)
                                              .key("BY_NAME", {{1, true}}, kDuplicates | kNoCase)
                                              .key("BY_CODE", {{5, true}}, kPrimary)
                                              .key("BY_CITY_AGE", {{2, true}, {3, false}}, kDuplicates)
                                              .searchOver(std::move(searchFields));
  if (withMemo) decl.memo("NOTES", 40);
  return decl;
}

// A declared person file over its own buffer.
struct PersonFile {
  explicit PersonFile(const std::string& path, bool withMemo = false, std::vector<int> searchFields = {})
      : file(PersonDeclaration(path, withMemo, std::move(searchFields)), &record) {}
  Person record{};
  qor::File file;

  qor::Key& byName() { return file.key(1); }
  qor::Key& byCode() { return file.key(2); }
  qor::Key& byCityAge() { return file.key(3); }

  void set(const std::string& name, const std::string& city, int age, const std::string& code, double score = 0) {
    qor::FILE_CLEAR(file);
    qor::StoreFixed(record.NAME, sizeof record.NAME, name);
    qor::StoreFixed(record.CITY, sizeof record.CITY, city);
    record.AGE = age;
    record.BORN.days = age * 365;  // a member of a packed record: no reference to it
    qor::StoreCString(record.CODE.bytes, sizeof record.CODE.bytes, code);
    record.SCORE = score;
  }
  // Adds a record; false (the runtime error tells why) when the add fails.
  bool add(const std::string& name, const std::string& city, int age, const std::string& code, double score = 0) {
    set(name, city, age, code, score);
    qor::FILE_ADDf(file);
    return qor::ERRCODE() == 0;
  }
  // Starts reading by the code key at `code`: the next FILE_NEXT reads that record.
  void setAtCode(const std::string& code) {
    qor::StoreCString(record.CODE.bytes, sizeof record.CODE.bytes, code);
    qor::FILE_SETkk(byCode(), byCode());
  }
  std::string name() const { return std::string(qor::TrimRight(std::string_view(record.NAME, sizeof record.NAME))); }
  std::string code() const { return std::string(record.CODE.view()); }
};

}  // namespace storage_test
