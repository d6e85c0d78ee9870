// A test dictionary of three related files: parents, their children (linked by
// CHI:PARENTID to PAR:ID) and the children's children (linked by GRA:CHILDPARENT and
// GRA:CHILDLINE to CHI:PARENTID and CHI:LINE), each with its file manager and a
// related-files manager that logs the calls it receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/storage/file_services.h"
#include "tests/files/files_test_support.h"

namespace files_test {

using quillet::BufferedPairList;
using quillet::FileManager;
using quillet::Outcome;
using quillet::RelatedFiles;

// A related-files manager that records the cascade calls made on it.
class LoggedRelations : public RelatedFiles {
 public:
  LoggedRelations(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  Outcome UpdateLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode) override {
    log_.push_back("update " + name_ + Linked(pairs));
    return RelatedFiles::UpdateLinked(key, pairs, mode);
  }
  Outcome DeleteLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode) override {
    log_.push_back("delete " + name_ + Linked(pairs) + (onDelete ? " " + onDelete() : ""));
    return RelatedFiles::DeleteLinked(key, pairs, mode);
  }
  void SwitchQuickScan(std::uint8_t on, std::uint8_t propagate) override {
    log_.push_back("quickscan " + name_);
    RelatedFiles::SwitchQuickScan(on, propagate);
  }
  std::function<std::string()> onDelete;  // adds what the test wants to know at each delete

 private:
  // The linking values of the record the call is about (the pairs' left fields).
  static std::string Linked(const BufferedPairList& pairs) {
    std::string values;
    for (int n = 1; n <= pairs.PairCount(); ++n) values += (n == 1 ? " " : "/") + pairs.PairAt(n).LEFT.text();
    return values;
  }
  std::string name_;
  std::vector<std::string>& log_;
};

// Child records that a rule refuses to be written (to make a cascade fail midway).
class RefusingChildren : public FileManager {
 public:
  Outcome CheckField(int field) override {
    return field == 1 && refuse && refuse(*record) ? Outcome::Notified : Outcome::Proceed;
  }
  Child* record = nullptr;
  std::function<bool(const Child&)> refuse;
};

class FamilyTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (qor::File* file : {&parentFile_.file, &childFile_.file, &grandFile_.file}) CreateFile(*file);
    SetUpManager(parents_, parentFile_, errors_);
    children_.record = &childFile_.record;
    SetUpManager(children_, childFile_, errors_);
    SetUpManager(grands_, grandFile_, errors_);
    parentRel_.Setup(parents_, true);
    childRel_.Setup(children_, true);
    grandRel_.Setup(grands_, true);
    Fill();
  }
  void TearDown() override {
    for (RelatedFiles* relations : {&parentRel_, &childRel_, &grandRel_}) relations->Teardown();
    for (FileManager* manager : {&parents_, static_cast<FileManager*>(&children_), &grands_}) {
      while (manager->Usage().OPENED > 0) manager->CloseFile();
      manager->Teardown();
    }
    FilesTest::TearDown();
  }

  // parent -> child by ID, child -> grandchild by (PARENTID, LINE).
  void Relate(std::uint8_t parentUpdate, std::uint8_t parentDelete, std::uint8_t childUpdate,
              std::uint8_t childDelete) {
    BufferedPairList* toChildren = parentRel_.AppendRelation(childRel_, &childFile_.key(1), parentUpdate, parentDelete);
    toChildren->AppendPair(qor::FieldRef::Of(parentFile_.record.ID), qor::FieldRef::Of(childFile_.record.PARENTID));
    BufferedPairList* toGrand = childRel_.AppendRelation(grandRel_, &grandFile_.key(1), childUpdate, childDelete);
    toGrand->AppendPair(qor::FieldRef::Of(childFile_.record.PARENTID),
                        qor::FieldRef::Of(grandFile_.record.CHILDPARENT));
    toGrand->AppendPair(qor::FieldRef::Of(childFile_.record.LINE), qor::FieldRef::Of(grandFile_.record.CHILDLINE));
  }

  // Parents 1 and 2; children 1/1, 1/2, 2/1; grandchildren 1/1/1, 1/1/2, 1/2/1, 2/1/1.
  void Fill() {
    Open(parentFile_.file);
    for (int id : {1, 2, 3}) {
      qor::FILE_CLEAR(parentFile_.file);
      parentFile_.record.ID = id;
      Store(parentFile_.record.NAME, "P" + std::to_string(id));
      qor::FILE_ADDf(parentFile_.file);
    }
    qor::FILE_CLOSE(parentFile_.file);
    Open(childFile_.file);
    for (auto [parent, line] : {std::pair{1, 1}, {1, 2}, {2, 1}}) {
      qor::FILE_CLEAR(childFile_.file);
      childFile_.record.PARENTID = parent;
      childFile_.record.LINE = line;
      Store(childFile_.record.NAME, "C" + std::to_string(parent) + std::to_string(line));
      qor::FILE_ADDf(childFile_.file);
    }
    qor::FILE_CLOSE(childFile_.file);
    Open(grandFile_.file);
    for (auto [parent, line, seq] : {std::tuple{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}}) {
      qor::FILE_CLEAR(grandFile_.file);
      grandFile_.record.CHILDPARENT = parent;
      grandFile_.record.CHILDLINE = line;
      grandFile_.record.SEQ = seq;
      Store(grandFile_.record.NAME, "G" + std::to_string(parent) + std::to_string(line) + std::to_string(seq));
      qor::FILE_ADDf(grandFile_.file);
    }
    qor::FILE_CLOSE(grandFile_.file);
  }
  static void Open(qor::File& file) {
    qor::FILE_OPEN(file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }

  // Every record of the three files, in key order: "1:P1", "1/2:C12", "1/1/2:G112".
  std::vector<std::string> Everything() {
    std::vector<std::string> all;
    for (FileManager* manager : {&parents_, static_cast<FileManager*>(&children_), &grands_}) {
      manager->OpenFile();
      manager->EnsureOpen();
      qor::File& file = *manager->FILE;
      qor::FILE_SETk(file.key(1));
      for (qor::FILE_NEXT(file); qor::ERRCODE() == 0; qor::FILE_NEXT(file)) {
        std::string values;
        const int components = static_cast<int>(file.key(1).declaration().components.size());
        for (int n = 1; n <= components; ++n) values += (n == 1 ? "" : "/") + qor::WHAT(file, n).text();
        all.push_back(values + ":" + std::string(qor::TrimRight(qor::WHAT(file, components + 1).text())));
      }
      manager->CloseFile();
    }
    return all;
  }

  // Makes parent `id` the current record, as a form does before editing it.
  void ReadParent(int id) {
    parentFile_.record.ID = id;
    qor::FILE_SETkk(parentFile_.key(1), parentFile_.key(1));
    ASSERT_EQ(parents_.ReadNextRecord(true), Outcome::Proceed);
    ASSERT_EQ(parentFile_.record.ID, id);
    parentRel_.SaveLinkValues();
  }

  DeclaredFile<Parent> parentFile_{ParentDeclaration(dir_.file("parents.kvd"))};
  DeclaredFile<Child> childFile_{ChildDeclaration(dir_.file("children.kvd"))};
  DeclaredFile<Grandchild> grandFile_{GrandchildDeclaration(dir_.file("grandchildren.kvd"))};
  FileManager parents_;
  RefusingChildren children_;
  FileManager grands_;
  std::vector<std::string> log_;
  LoggedRelations parentRel_{"parents", log_};
  LoggedRelations childRel_{"children", log_};
  LoggedRelations grandRel_{"grandchildren", log_};
};

// The records of a test dictionary as Fill leaves them.
inline const std::vector<std::string> kFilled = {"1:P1",    "2:P2",       "3:P3",       "1/1:C11",    "1/2:C12",
                                                 "2/1:C21", "1/1/1:G111", "1/1/2:G112", "1/2/1:G121", "2/1/1:G211"};

}  // namespace files_test
