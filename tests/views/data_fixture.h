// A real data file in a temporary folder for the view and browse tests: the program's own
// declaration (Data.kvd's record and its key DAT:BY_LNAME, last name ignoring case),
// filled with known records, opened through a file manager and a related-files manager
// exactly as the program opens it, with a view over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data_file.h"
#include "errors/error_manager.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "platform/ui/headless_backend.h"
#include "tests/support/declaration_builder.h"
#include "tests/support/headless_errors_test.h"
#include "tests/support/temp_folder.h"

namespace quillet::testing {

using qor::testing::TempFolder;

inline std::string Trimmed(const char* field, std::size_t size) {
  return std::string(qor::TrimRight(std::string_view(field, size)));
}

// One record to write: last name and first name; the other fields follow from them.
struct Person {
  std::string last;
  std::string first;
};

// The data file's declaration at `path`; with `cityKey` a second key, DAT:BY_CITY
// (city, then last name; case counts), for orders with more than one component.
inline qor::FileDecl TestDeclaration(const std::string& path, bool cityKey) {
  qor::testing::DeclarationBuilder decl(DataFileDeclaration(), path);
  if (cityKey) decl.key("BY_CITY", {{4, true}, {1, true}}, qor::testing::kDuplicates);
  return decl;
}

// Writes `people` into a new file of declaration `decl` (replacing any), in one
// transaction.
inline void WriteDataFile(const qor::FileDecl& decl, const std::vector<Person>& people) {
  DataRecord record{};
  qor::File file(decl, &record);
  qor::FILE_CREATE(file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_OPEN(file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SET_PROPERTY(file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(5);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  std::int32_t day = 70000;
  for (const Person& person : people) {
    qor::FILE_CLEAR(file);
    qor::StoreFixed(record.LNAME, sizeof record.LNAME, person.last);
    qor::StoreFixed(record.FNAME, sizeof record.FNAME, person.first);
    qor::StoreFixed(record.CITYFROM, sizeof record.CITYFROM, "City of " + person.last);
    qor::StoreFixed(record.SEX, sizeof record.SEX, "F");
    record.LA_DATE = qor::Date{day++};
    qor::FILE_ADDf(file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_CLOSE(file);
}

// Writes `people` into a new file at `path` (replacing any), in one transaction.
inline void WriteDataFile(const std::string& path, const std::vector<Person>& people, bool cityKey = false) {
  WriteDataFile(TestDeclaration(path, cityKey), people);
}

// People whose last names sort in their given order: "Name0001", "Name0002", ...
inline std::vector<Person> NumberedPeople(int count) {
  std::vector<Person> people;
  people.reserve(static_cast<std::size_t>(count));
  char last[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(last, sizeof last, "Name%07d", i);
    people.push_back({last, "First" + std::to_string(i)});
  }
  return people;
}

// The related-files manager of the tests: notes the quick-scan switches (on, propagate).
class RecordingRelations : public RelatedFiles {
 public:
  void SwitchQuickScan(std::uint8_t on, std::uint8_t propagate) override {
    quickScans.emplace_back(on, propagate);
    RelatedFiles::SwitchQuickScan(on, propagate);
  }
  std::vector<std::pair<int, int>> quickScans;
};

// The data file opened as the program opens it: its file manager (lazy, reporting
// through an error manager of the fixture) with the key DAT:BY_LNAME, its related-files
// manager, and a view over it.
class OpenDataFile {
 public:
  OpenDataFile(const std::string& path, ErrorManager& errors, bool cityKey = false)
      : OpenDataFile(TestDeclaration(path, cityKey), errors) {}
  // A file of declaration `decl`; `autoNumbered[k]` is the auto-numbered component of key
  // k + 1 (0 none).
  OpenDataFile(const qor::FileDecl& decl, ErrorManager& errors, const std::vector<std::uint8_t>& autoNumbered = {}) {
    file = std::make_unique<qor::File>(decl, &record);
    manager.Setup(*file, errors);
    manager.BUFFER = RecordBufferRef{&record, &file->layout(), sizeof record};
    manager.CREATE = 0;
    for (int k = 1; k <= file->keyCount(); ++k) {
      const std::uint8_t component = static_cast<std::size_t>(k) <= autoNumbered.size() ? autoNumbered[k - 1] : 0;
      manager.DeclareKey(file->key(k), component, file->key(k).declaration().label);
    }
    relations.Setup(manager, false);
    relations.OpenWithRelations(false);
    view = std::make_unique<qor::View>(*file);
  }
  ~OpenDataFile() {
    view.reset();
    relations.CloseWithRelations(false);
    relations.Teardown();
    manager.Teardown();
  }
  OpenDataFile(const OpenDataFile&) = delete;
  OpenDataFile& operator=(const OpenDataFile&) = delete;

  qor::Key& byName() const { return file->key(1); }
  std::string lastName() const { return Trimmed(record.LNAME, sizeof record.LNAME); }

  DataRecord record{};
  std::unique_ptr<qor::File> file;
  FileManager manager;
  RecordingRelations relations;
  std::unique_ptr<qor::View> view;
};

// Another station on the same data file: its own runtime file over its own buffer.
class OtherStation {
 public:
  explicit OtherStation(const std::string& path) {
    file = std::make_unique<qor::File>(TestDeclaration(path, false), &record);
    qor::FILE_OPEN(*file, qor::OpenMode::ReadWriteShared);
  }
  ~OtherStation() { qor::FILE_CLOSE(*file); }

  // Deletes the first record whose last name is `last`; false when there is none.
  bool Delete(std::string_view last) {
    if (!Find(last)) return false;
    qor::FILE_DELETE(*file);
    return qor::ERRCODE() == 0;
  }
  // Gives the first record whose last name is `last` the first name `first`.
  bool Rename(std::string_view last, std::string_view first) {
    if (!Find(last)) return false;
    qor::StoreFixed(record.FNAME, sizeof record.FNAME, first);
    qor::FILE_PUTf(*file);
    return qor::ERRCODE() == 0;
  }

  DataRecord record{};
  std::unique_ptr<qor::File> file;

 private:
  bool Find(std::string_view last) {
    qor::StoreFixed(record.LNAME, sizeof record.LNAME, last);
    qor::FILE_SETkk(file->key(1), file->key(1));
    qor::FILE_NEXT(*file);
    return qor::ERRCODE() == 0 && Trimmed(record.LNAME, sizeof record.LNAME) == last;
  }
};

// The headless base (a fresh backend and an error manager with the built-in table)
// around a temporary folder.
class DataFileTest : public HeadlessErrorsTest {
 protected:
  using HeadlessErrorsTest::HeadlessErrorsTest;
  void TearDown() override {
    data_.reset();
    HeadlessErrorsTest::TearDown();
  }

  // Writes a data file of `people` and opens it.
  void Open(const std::vector<Person>& people, bool cityKey = false) {
    path_ = folder_.file("Data.kvd");
    WriteDataFile(path_, people, cityKey);
    data_ = std::make_unique<OpenDataFile>(path_, errors_, cityKey);
  }

  TempFolder folder_;
  std::string path_;
  std::unique_ptr<OpenDataFile> data_;
};

}  // namespace quillet::testing
