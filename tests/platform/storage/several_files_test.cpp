// Transactions over several files: committed and rolled back together, read through while
// open, rolled back whole when one of their files closes, and refused where the engine could
// not commit the files together.
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

// Counts the super-journals SQLite opens, one for every commit that it makes over several
// files at once. Installed as the default file system while it lives, so it must be made
// before the files are opened.
class SuperJournalCounter {
 public:
  SuperJournalCounter() {
    base_ = sqlite3_vfs_find(nullptr);
    shim_ = *base_;
    shim_.zName = "super-journal-counter";
    shim_.xOpen = &Open;
    sqlite3_vfs_register(&shim_, 1);
  }
  ~SuperJournalCounter() { sqlite3_vfs_unregister(&shim_); }
  int opened() const { return opened_; }

 private:
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) ++opened_;
    return base_->xOpen(base_, name, file, flags, outFlags);
  }
  static inline sqlite3_vfs* base_ = nullptr;
  static inline std::atomic<int> opened_{0};
  sqlite3_vfs shim_{};
};

class SeveralFiles : public EngineTest {
 protected:
  void SetUp() override {
    CreateAndOpen(first);
    CreateAndOpen(second);
  }
  void Begin() {
    qor::FILE_SET_PROPERTY(first.file, qor::prop::Transaction, 0, "1");
    qor::FILE_SET_PROPERTY(second.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(2, nullptr);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  std::string firstPath = place.file("first.kvd"), secondPath = place.file("second.kvd");
  PersonFile first{firstPath}, second{secondPath};
};

// Where SQLite cannot commit the files together.
class SqliteSeveralFiles : public SeveralFiles {};
// Where a server cannot commit the files together.
class ServerSeveralFiles : public SeveralFiles {};

TEST_P(SeveralFiles, CommitAndRollbackTakeEveryFileTogether) {
  std::optional<SuperJournalCounter> superJournals;
  if (!onServer()) superJournals.emplace();
  qor::FILE_CLOSE(first.file);  // opened again through the counter
  qor::FILE_CLOSE(second.file);
  qor::FILE_OPEN(first.file, qor::OpenMode::ReadWriteShared);
  qor::FILE_OPEN(second.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  PersonFile outsider{secondPath};
  qor::FILE_OPEN(outsider.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();

  Begin();
  ADD_PERSON(first, "Undone", "C", 1, "u1");
  ADD_PERSON(second, "Undone", "C", 1, "u1");
  // Inside the transaction each file reads its own changes; others neither see them nor wait.
  qor::FILE_SETk(second.byName());
  qor::FILE_NEXT(second.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(second.name(), "Undone");
  EXPECT_EQ(qor::RECORDS(second.file), 1);
  EXPECT_EQ(qor::RECORDS(outsider.file), 0);
  // So does a view in an order of no key, whose sorted index lives on the file's own connection.
  qor::View byAge(second.file);
  qor::FILE_OPEN(byAge);
  qor::FILE_SET_PROPERTY(byAge, qor::prop::ViewOrder, 0, "-PER:AGE");
  qor::VIEW_SETvl(byAge, 0);
  qor::FILE_NEXT(byAge);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(second.name(), "Undone");
  qor::ROLLBACK();
  EXPECT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(qor::RECORDS(first.file), 0);
  EXPECT_EQ(qor::RECORDS(second.file), 0);
  qor::VIEW_SETvl(byAge, 0);
  qor::FILE_NEXT(byAge);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
  qor::FILE_CLOSE(byAge);

  Begin();
  ADD_PERSON(first, "Kept", "C", 1, "k1");
  ADD_PERSON(second, "Kept", "C", 1, "k1");
  ADD_PERSON(second, "Changed", "C", 2, "k2");
  qor::StoreFixed(second.record.NAME, sizeof second.record.NAME, "Rewritten");
  qor::FILE_PUTf(second.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  const int before = superJournals ? superJournals->opened() : 0;
  {
    // The first file's connection carries the transaction: the second's commits nothing.
    StatementCounter carried(first.file, {"COMMIT"}), alone(second.file, {"COMMIT"});
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(carried.count(), 1);
    EXPECT_EQ(alone.count(), 0);
  }
  if (superJournals) {
    EXPECT_EQ(superJournals->opened(), before + 1);  // SQLite's one commit over both files
  }
  EXPECT_EQ(qor::RECORDS(outsider.file), 2);
  EXPECT_EQ(place.sql("second.kvd", "SELECT NAME FROM {records} ORDER BY kvd_id"), "Kept\nRewritten\n");
  EXPECT_EQ(place.sql("first.kvd", "SELECT NAME FROM {records}"), "Kept\n");

  // Afterwards each file is written through its own connection again.
  ADD_PERSON(second, "Alone", "C", 3, "a3");
  EXPECT_EQ(qor::RECORDS(outsider.file), 3);
  EXPECT_EQ(qor::FILE_GET_PROPERTY(second.file, qor::prop::Transaction), "0");
  qor::FILE_CLOSE(outsider.file);
}

TEST_P(SeveralFiles, ClosingAFileRollsBackTheWholeTransaction) {
  ADD_PERSON(first, "Before", "C", 1, "b1");
  for (PersonFile* closing : {&second, &first}) {  // a file attached to another's connection, and the carrier
    Begin();
    ADD_PERSON(first, "During", "C", 2, "d2");
    ADD_PERSON(second, "During", "C", 2, "d2");
    qor::FILE_CLOSE(closing->file);
    EXPECT_EQ(qor::ERRCODE(), 0);
    qor::COMMIT();
    EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
    EXPECT_NE(qor::FILEERRORMSG().find("rolled back"), std::string::npos) << qor::FILEERRORMSG();
    EXPECT_EQ(place.sql("first.kvd", "SELECT NAME FROM {records}"), "Before\n");
    EXPECT_EQ(place.sql("second.kvd", "SELECT count(*) FROM {records}"), "0\n");
    qor::FILE_OPEN(closing->file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  Begin();  // a new transaction begins as usual
  ADD_PERSON(second, "After", "C", 3, "a3");
  qor::COMMIT();
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(second.file), 1);
}

// Sets property 29441 of every file and begins; the runtime error tells the outcome.
void BeginOver(const std::vector<qor::File*>& files) {
  for (qor::File* file : files) qor::FILE_SET_PROPERTY(*file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2, nullptr);
}

TEST_P(SeveralFiles, FilesThatCannotBeCommittedTogetherAreRefused) {
  // The same file taking part twice.
  PersonFile again{firstPath};
  qor::FILE_OPEN(again.file, qor::OpenMode::ReadWriteShared);
  BeginOver({&first.file, &again.file});
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_NE(qor::FILEERRORMSG().find("twice"), std::string::npos) << qor::FILEERRORMSG();
  qor::FILE_CLOSE(again.file);
  // A file on this machine and one on a server.
  Place elsewhere(onServer() ? Engine::Sqlite : Engine::Postgresql);
  PersonFile stranger{elsewhere.file("stranger.kvd")};
  CreateAndOpen(stranger);
  BeginOver({&first.file, &stranger.file});
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoTransactions);
  EXPECT_NE(qor::FILEERRORMSG().find("different engines"), std::string::npos) << qor::FILEERRORMSG();
  qor::FILE_CLOSE(stranger.file);
  qor::ROLLBACK();
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);                            // none was begun
  ADD_PERSON(first, "Free", "C", 1, "f1");                                     // and nothing stays locked
  EXPECT_EQ(qor::FILE_GET_PROPERTY(first.file, qor::prop::Transaction), "1");  // still asked for
}

TEST_P(SqliteSeveralFiles, RefusedWhereTheFilesCannotBeCommittedTogether) {
  // A file still in write-ahead-log mode: another connection keeps it so.
  qor::FILE_CLOSE(second.file);
  Sql(secondPath, "PRAGMA journal_mode = WAL");
  sqlite3* keeper = nullptr;
  ASSERT_EQ(sqlite3_open(secondPath.c_str(), &keeper), SQLITE_OK);
  sqlite3_exec(keeper, "SELECT count(*) FROM records", nullptr, nullptr, nullptr);
  qor::FILE_OPEN(second.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  BeginOver({&first.file, &second.file});
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoTransactions);
  EXPECT_NE(qor::FILEERRORMSG().find("write-ahead-log"), std::string::npos) << qor::FILEERRORMSG();
  qor::ROLLBACK();
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);  // none was begun
  ADD_PERSON(first, "Free", "C", 1, "f1");           // and nothing stays locked
  sqlite3_close(keeper);
  // Closed and opened again with no other connection, the file leaves that mode.
  qor::FILE_CLOSE(second.file);
  qor::FILE_OPEN(second.file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(Sql(secondPath, "PRAGMA journal_mode"), "delete\n");

  // More files than one connection can carry.
  std::vector<std::unique_ptr<PersonFile>> many;
  for (int i = 0; i < 11; ++i) {
    many.push_back(std::make_unique<PersonFile>(place.file("many" + std::to_string(i) + ".kvd")));
    CreateAndOpen(*many.back());
    qor::FILE_SET_PROPERTY(many.back()->file, qor::prop::Transaction, 0, "1");
  }
  qor::FILE_SET_PROPERTY(first.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2, nullptr);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoTransactions);
  qor::FILE_CLOSE(first.file);  // eleven files are as many as can take part
  qor::LOGOUT(2, nullptr);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  for (auto& file : many) ADD_PERSON(*file, "Each", "C", 1, "e1");
  qor::COMMIT();
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(place.sql("many10.kvd", "SELECT NAME FROM {records}"), "Each\n");
}

TEST_P(ServerSeveralFiles, FilesInTwoDatabasesAreRefused) {
  qor::testing::TestDatabase another;
  ASSERT_TRUE(another.ready());
  PersonFile far{another.uri("far.kvd")};
  CreateAndOpen(far);
  BeginOver({&first.file, &far.file});
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoTransactions);
  EXPECT_NE(qor::FILEERRORMSG().find("not in one database"), std::string::npos) << qor::FILEERRORMSG();
  ADD_PERSON(far, "Alone", "C", 1, "a1");  // nothing was begun
  EXPECT_EQ(another.sql("SELECT NAME FROM \"far.kvd\""), "Alone\n");
}

ON_BOTH_ENGINES(SeveralFiles);
ON_SERVER_ONLY(ServerSeveralFiles);
ON_SQLITE_ONLY(SqliteSeveralFiles);

}  // namespace
