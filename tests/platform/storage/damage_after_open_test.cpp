// Damage that the open does not read: a file of up to 32 MB is checked whole on a thread
// of its own after it is opened, and what that check finds reaches the file's next call.
// A write waits for the check, so these tests see its verdict without waiting on a clock.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/storage/transactions.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

class DamageAfterOpen : public ::testing::Test {
 protected:
  // A closed file of `count` records.
  void Make(int count) { MakeClosedFile(people, count); }
  // The page in the middle of the leaves of `tree` (a table or an index) in the tree's own
  // order: neither its first nor its last leaf, which the open reads.
  long MiddleLeaf(const std::string& tree) {
    const std::string pages =
        Sql(path, "SELECT pageno FROM dbstat WHERE name = '" + tree + "' AND pagetype = 'leaf' ORDER BY path");
    std::vector<long> leaves;
    for (std::size_t at = 0; at < pages.size();) {
      const std::size_t end = pages.find('\n', at);
      leaves.push_back(std::stol(pages.substr(at, end - at)));
      at = end + 1;
    }
    EXPECT_GE(leaves.size(), 3u) << tree;
    return leaves.empty() ? 0 : leaves[leaves.size() / 2];
  }
  // Points the first cell of `page` outside the page, which SQLite notices when it reads it.
  void Damage(long page) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((page - 1) * 4096 + 8);  // a leaf page's header is 8 bytes long
    const char outside[2] = {'\xFF', '\xFF'};
    file.write(outside, 2);
  }
  int ReadAll() {
    qor::FILE_SETk(people.byName());
    int read = 0;
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) ++read;
    return read;
  }

  TempFolder dir;
  std::string path = dir.file("damaged.kvd");
  PersonFile people{path};
};

TEST_F(DamageAfterOpen, AKeyIndexDamagedDeepInsideIsReportedOnceTheCheckFoundIt) {
  Make(3000);
  Damage(MiddleLeaf("kvd_index_BY_NAME"));
  // The open reads only what its first reads need, and succeeds.
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // A write waits for the check, and is refused: nothing is written to a damaged file.
  people.set("Written", "Nowhere", 1, "new");
  qor::FILE_ADDf(people.file);
  ExpectError(qor::err::InvalidKeyFile, "a key index is damaged");
  // From then on every call gives the error the open would have given.
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ExpectError(qor::err::InvalidKeyFile, "a key index is damaged");
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM records WHERE NAME = 'Written'"), "0\n");
  // Rebuilding the keys repairs it, as for damage found at the open.
  qor::FILE_BUILDf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_ADDf(people.file);  // waits for the check of the repaired file
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(ReadAll(), 3001);
  qor::FILE_CLOSE(people.file);
}

TEST_F(DamageAfterOpen, DamagedRecordsAreReportedAsDamageOfTheFile) {
  Make(3000);
  Damage(MiddleLeaf("records"));
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::LOGOUT(2, &people.file);  // a transaction waits for the check as a write does
  ExpectError(qor::err::DriverError, "the file is damaged");
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ExpectError(qor::err::DriverError, "the file is damaged");
  qor::FILE_CLOSE(people.file);
}

TEST_F(DamageAfterOpen, AfterAWriterDiedTheWholeFileIsCheckedAtTheOpen) {
  Make(3000);
  Damage(MiddleLeaf("kvd_index_BY_NAME"));
  LeaveHotJournal(path, "UPDATE records SET SCORE = 1");  // the records, not their key values
  ASSERT_GT(std::filesystem::file_size(path + "-journal"), 0u);
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ExpectError(qor::err::InvalidKeyFile, "a key index is damaged");
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));  // played back first
}

TEST_F(DamageAfterOpen, TheWholeCountComesFromAnIndexOnlyInAStateTheCheckFoundCountingAlike) {
  Make(300);
  // The count at once (the check may not have ended) and once the check has ended.
  using Counts = std::pair<std::int64_t, std::int64_t>;
  auto count = [&] {
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    const std::int64_t early = qor::RECORDS(people.file);
    qor::LOGOUT(2, &people.file);  // waits for the check
    qor::ROLLBACK();
    const std::int64_t checked = qor::RECORDS(people.file);
    qor::FILE_CLOSE(people.file);
    return Counts{early, checked};
  };
  EXPECT_EQ(count(), Counts(300, 300));
  // Every key index made to hold only the first 100 records while its schema says it
  // holds all: the quick check passes it, its count does not agree with the table's.
  auto header = [&](std::streamoff at) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(4, '\0');
    file.seekg(at);
    file.read(bytes.data(), 4);
    return bytes;
  };
  const std::string checkedCounter = header(24);
  std::string damage;
  const std::string indexes =
      Sql(path,
          "SELECT name || char(9) || sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'records' "
          "AND sql IS NOT NULL");
  for (std::size_t at = 0; at < indexes.size();) {
    const std::size_t tab = indexes.find('\t', at), end = indexes.find('\n', at);
    const std::string name = indexes.substr(at, tab - at), sql = indexes.substr(tab + 1, end - tab - 1);
    damage += "DROP INDEX \"" + name + "\"; " + sql + " WHERE kvd_id <= 100; ";
    at = end + 1;
  }
  ASSERT_FALSE(damage.empty());
  sqlite3* db = qor::testing::OpenPastTheGuard(path);
  ASSERT_EQ(sqlite3_exec(db,
                         (damage + "PRAGMA writable_schema = ON; "
                                   "UPDATE sqlite_schema SET sql = replace(sql, ' WHERE kvd_id <= 100', '');")
                             .c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  ASSERT_EQ(Sql(path, "SELECT count(*) FROM records"), "100\n");
  // Not checked yet, or checked and found counting short: the table is counted.
  EXPECT_EQ(count(), Counts(300, 300));
  // The same file with the change counter of the state found sound, as if that state
  // were still the file's: the count is then taken through an index, which shows here.
  for (std::streamoff at : {24, 92}) {  // the change counter and the number it is valid for
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file.write(checkedCounter.data(), 4);
  }
  EXPECT_EQ(count(), Counts(100, 100));
}

}  // namespace
