// Adding in bulk (FILE_SEND "BULKADD=on"): a transaction that adds to a file without
// records makes the indexes of its keys that allow duplicates at its commit. What it
// leaves is the file record-by-record adding would leave; what it refuses, and a rollback,
// are as without it.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/storage/transactions.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

class BulkAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateAndOpen(people);
    qor::FILE_SEND(people.file, "BULKADD=on");
  }
  void TearDown() override { qor::FILE_CLOSE(people.file); }
  void Begin() {
    qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");  // for each transaction
    qor::LOGOUT(2);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  // Adds n records whose names and cities go up and down, not in key order.
  void AddMany(int n, int from = 0) {
    for (int i = from; i < from + n; ++i) {
      ADD_PERSON(people, "Name" + std::to_string((i * 37) % 101), "City" + std::to_string(i % 7), i,
                 "c" + std::to_string(i));
    }
  }
  std::vector<std::string> NamesByName() {
    std::vector<std::string> names;
    qor::FILE_SETk(people.byName());
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) names.push_back(people.name());
    return names;
  }
  std::string Schema() { return Sql(path, "SELECT name, sql FROM sqlite_schema ORDER BY name"); }

  TempFolder dir;
  std::string path = dir.file("bulk.kvd");
  PersonFile people{path};
};

TEST_F(BulkAdd, LeavesTheFileThatAddingRecordByRecordLeaves) {
  const std::string schema = Schema();
  Begin();
  AddMany(500);
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(Schema(), schema);  // every index made again, as the driver makes it
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok\n");
  const std::vector<std::string> names = NamesByName();
  ASSERT_EQ(names.size(), 500u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The file opens again without a word about its indexes.
  qor::FILE_CLOSE(people.file);
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
}

TEST_F(BulkAdd, AKeyThatForbidsDuplicatesStillRefusesOneAtItsAdd) {
  Begin();
  AddMany(50);
  EXPECT_FALSE(people.add("Someone", "Else", 1, "c7"));  // BY_CODE is unique
  EXPECT_EQ(qor::ERRCODE(), qor::err::DuplicateKey);
  AddMany(50, 50);
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(NamesByName().size(), 100u);
}

TEST_F(BulkAdd, ARollbackLeavesTheFileAsItWas) {
  const std::string schema = Schema();
  Begin();
  AddMany(300);
  qor::ROLLBACK();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(Schema(), schema);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM records"), "0\n");
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok\n");
}

TEST_F(BulkAdd, AReadInTheOrderOfAKeyWithinTheTransactionFindsItsIndex) {
  Begin();
  AddMany(200);
  const std::vector<std::string> names = NamesByName();
  EXPECT_EQ(names.size(), 200u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  AddMany(100, 200);  // adding goes on record by record
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(NamesByName().size(), 300u);
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok\n");
}

TEST_F(BulkAdd, AFileWithRecordsIsAddedToAsAlways) {
  Begin();
  AddMany(10);
  qor::COMMIT();
  Begin();
  AddMany(10, 10);
  const std::vector<std::string> names = NamesByName();
  EXPECT_EQ(names.size(), 20u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
}

}  // namespace
