// Files that are missing, read only, not databases, truncated, damaged or made for another
// declaration, on this machine and on a server: each gives its code and a message, never a
// crash or a misread record.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "platform/storage/file_check.h"
#include "platform/storage/sqlite/hold_locks.h"
#include "platform/storage/transactions.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

class BadFiles : public EngineTest {
 protected:
  // A closed file of `count` records.
  void Make(int count) { MakeClosedFile(people, count); }
  // Opens for reading and writing, expects the code and message, then closes: the close clears the
  // error, so that the next call in the test starts without it.
  void ExpectOpenFails(int code, const std::string& message) {
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    ExpectError(code, message);
    qor::FILE_CLOSE(people.file);
  }
  // Declared before people, which is built from it: members are initialised in this order.
  std::string path = place.file("bad.kvd");
  PersonFile people{path};
};

// Bad files that only one engine knows.
class SqliteBadFiles : public BadFiles {};
class ServerBadFiles : public BadFiles {};

TEST_P(BadFiles, MissingAndReadOnlyFiles) {
  ExpectOpenFails(qor::err::FileNotFound, "no such file");
  Make(3);
  // Made read only: the file marked so, or the server's user given no right to write it.
  if (onServer()) {
    // The grant covers the records and the declaration table, so outsider can open and read the
    // file but not write it, which matches a file with mode 0444 on this machine.
    place.sql("bad.kvd", "GRANT SELECT ON {records}, \"bad.kvd#declaration\" TO outsider");
    people.file.setName(place.file("bad.kvd", "outsider"));
  } else {
    ::chmod(path.c_str(), 0444);
  }
  ExpectOpenFails(qor::err::AccessDenied, onServer() ? "no privilege to write it" : "read only");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);  // read only works
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
  qor::FILE_ADDf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied);
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoTransactions);
  // The refused add and the refused property left the file open, so a second open gives
  // AlreadyOpen.
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AlreadyOpen);
  qor::FILE_CLOSE(people.file);
  if (!onServer()) return;
  // No right to read it either.
  place.sql("bad.kvd", "REVOKE SELECT ON {records} FROM outsider");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied);
  // AccessDenied is also the code for a missing right to write, so just the message tells the two
  // apart.
  EXPECT_NE(qor::FILEERRORMSG().find("no privilege to read it"), std::string::npos) << qor::FILEERRORMSG();
}

TEST_P(SqliteBadFiles, AChangeCutOffByItsWritersDeathIsUndoneBeforeTheFileIsRead) {
  Make(500);
  const std::string before = Sql(path, "SELECT count(*), group_concat(NAME || CITY) FROM records");
  // The journal left behind holds what is needed to undo the update. Its size is checked next,
  // since without a filled journal the rest would prove nothing.
  LeaveHotJournal(path, "UPDATE records SET NAME = 'Half written', CITY = 'Nowhere'");  // every record
  ASSERT_GT(std::filesystem::file_size(path + "-journal"), 0u);
  // Marked read only, the file cannot be put back: the open says so and reads nothing.
  ::chmod(path.c_str(), 0444);
  // Undoing the change means writing to the file, even for an open that just reads. With mode 0444
  // that cannot be done, and reading on would show half written records.
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied);
  EXPECT_NE(qor::FILEERRORMSG().find("journal of an interrupted change"), std::string::npos) << qor::FILEERRORMSG();
  ::chmod(path.c_str(), 0644);
  // An open for reading only plays the journal back first.
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(people.file), 500);
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(people.name().rfind("Name", 0), 0u) << people.name();
  qor::FILE_CLOSE(people.file);
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  EXPECT_EQ(Sql(path, "SELECT count(*), group_concat(NAME || CITY) FROM records"), before);
}

TEST_P(SqliteBadFiles, FilesThatAreNotSoundDataFiles) {
  { std::ofstream(path) << "LNAME,FNAME\nSmith,John\n"; }
  ExpectOpenFails(qor::err::DriverError, "not a database");
  EXPECT_EQ(qor::FILEERRORCODE(), "");  // (cleared by the close)
  // 3000 records give a file of many pages. Cut in half it keeps its start, so it is still
  // recognised as a database and has to be refused for its length.
  Make(3000);
  ::truncate(path.c_str(), std::filesystem::file_size(path) / 2);
  ExpectOpenFails(qor::err::DriverError, "truncated");
  { std::ofstream(path, std::ios::trunc); }
  // SQLite itself takes an empty file for a new, empty database, so the refusal has to come from
  // the driver.
  ExpectOpenFails(qor::err::DriverError, "empty");
  // An SQLite database of some other program.
  std::filesystem::remove(path);
  // The table's name alone is not enough: records exists here, and the file is refused all the
  // same.
  Sql(path, "CREATE TABLE records(x)");
  ExpectOpenFails(qor::err::DriverError, "was not made by the KORVANTE driver");
}

TEST_P(BadFiles, AFileOfAnotherDeclarationIsRefusedClearly) {
  Make(2);
  qor::FileDecl other = PersonDeclaration(path);
  // Just the case rule of the first key differs. The message quotes the file's own line for that
  // key, which still says nocase.
  other.keys[0].noCase = false;
  Person record{};
  qor::File otherFile(other, &record);
  qor::FILE_OPEN(otherFile, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_EQ(qor::FILEERRORCODE(), "declaration");
  EXPECT_NE(qor::FILEERRORMSG().find("was made for another declaration: the file has \"key 1 PER:BY_NAME dup nocase"),
            std::string::npos)
      << qor::FILEERRORMSG();
}

TEST_P(BadFiles, ADamagedKeyIsReportedAndRebuilt) {
  Make(3000);
  if (onServer()) {
    place.sql("bad.kvd", "DROP INDEX \"bad.kvd#k1\"");  // a key without its index
  } else {
    const std::string root = Sql(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'kvd_index_BY_NAME'");
    const long page = std::stol(root);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so with pages of 4096 bytes page 5 would start at 16384 and the
    // write at 16392. The 4000 bytes end at offset 4008 within the page, so the damage stays in
    // this one index page.
    file.seekp((page - 1) * 4096 + 8);
    std::string garbage(4000, '\x5A');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  ExpectOpenFails(qor::err::InvalidKeyFile, onServer() ? "rebuild the keys" : "key index is damaged");
  qor::FILE_BUILDf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(people.file), 3000);
  qor::FILE_SETk(people.byName());
  int read = 0;
  // Reads along the rebuilt key. RECORDS alone could be right while the key misses entries, so the
  // records reached through it are counted as well.
  for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) ++read;
  EXPECT_EQ(read, 3000);
  qor::FILE_CLOSE(people.file);
  if (!onServer()) {
    EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok\n");
  }
}

TEST_P(BadFiles, TextsLongerThanTheirFieldAreCut) {
  Make(1);
  // Written with plain SQL, past the record's fixed fields. NAME holds 12 characters and CODE 7,
  // so ABCDEFGHIJ is read back as ABCDEFG.
  place.sql("bad.kvd", "UPDATE {records} SET NAME = 'A name far too long for twelve', CODE = 'ABCDEFGHIJ'");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  qor::FILE_SETf(people.file);
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(std::string(people.record.NAME, 12), "A name far t");
  EXPECT_EQ(people.code(), "ABCDEFG");
  people.set("A name far too long", "C", 1, "X");
  EXPECT_EQ(std::string(people.record.NAME, 12), "A name far t");
}

TEST_P(ServerBadFiles, TablesTheDriverDidNotMakeAreRefusedAndLeftAlone) {
  struct Case {
    const char* made;  // by another tool, on a database without the file
    const char* message;
  };
  const Case cases[] = {
      {"CREATE TABLE {records}(name text)", "was not made by the KORVANTE driver"},
      {"CREATE TABLE \"bad.kvd#declaration\"(line integer, text text)", "no such file"},
  };
  for (const Case& c : cases) {
    place.sql("bad.kvd", "DROP TABLE IF EXISTS {records}, \"bad.kvd#declaration\"");
    place.sql("bad.kvd", c.made);
    // Wrapping the literal in std::string makes this compare the text and not two addresses. A
    // declaration without records counts as a missing file, records without a declaration as a
    // table the driver did not make.
    ExpectOpenFails(c.message == std::string("no such file") ? qor::err::FileNotFound : qor::err::DriverError,
                    c.message);
  }
  // A table of that name that is someone else's is neither replaced nor removed.
  place.sql("bad.kvd",
            "DROP TABLE IF EXISTS \"bad.kvd#declaration\"; CREATE TABLE {records}(name text); "
            "INSERT INTO {records} VALUES('theirs')");
  // FILE_CREATE does replace a file the driver made, as the replacement test below shows, so this
  // refusal is what keeps the foreign row.
  qor::FILE_CREATE(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_NE(qor::FILEERRORMSG().find("did not make"), std::string::npos) << qor::FILEERRORMSG();
  EXPECT_EQ(place.sql("bad.kvd", "SELECT name FROM {records}"), "theirs\n");
}

TEST_P(ServerBadFiles, ATableWhoseColumnsAreNotItsDeclarationsIsRefused) {
  // The messages show that columns are compared by position. Dropping score moves the ones behind
  // it up, so kvd_key_by_name turns up where score belongs.
  const std::pair<const char*, const char*> changes[] = {
      {"ALTER TABLE {records} ALTER COLUMN age TYPE integer", "column 5 is age integer where age bigint belongs"},
      {"ALTER TABLE {records} ADD COLUMN extra text", "where there should be none"},
      {"ALTER TABLE {records} DROP COLUMN score", "is kvd_key_by_name bytea where score double precision belongs"},
  };
  for (const auto& [change, message] : changes) {
    // Made anew in each round, so one change does not carry over into the next.
    Make(2);
    place.sql("bad.kvd", change);
    ExpectOpenFails(qor::err::DriverError, message);
  }
}

TEST_P(BadFiles, AFileReplacedUnderAReaderIsNoticedAtItsNextRead) {
  Make(3);
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  // Another program makes the file anew (kvd create --force) while this one reads.
  PersonFile maker(path);
  qor::FILE_CREATE(maker.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // The reader still has its old open here. The error is looked for after the NEXT, and a close
  // and a new open then reach the new, empty file.
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::ERRCODE(), 90);
  EXPECT_NE(qor::FILEERRORMSG().find("was replaced by another file"), std::string::npos) << qor::FILEERRORMSG();
  qor::FILE_CLOSE(people.file);
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(qor::RECORDS(people.file), 0);
  qor::FILE_CLOSE(people.file);
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(SqliteBadFiles, ALockFileThatIsASymbolicLinkIsNeitherFollowedNorCreatedThrough) {
  Make(3);
  const std::string elsewhere = place.file("elsewhere");
  std::filesystem::create_directory(elsewhere);
  { std::ofstream(elsewhere + "/kept") << "someone's data"; }
  const struct {
    const char* target;
    bool existing;
  } links[] = {{"/missing", false}, {"/kept", true}};
  // The two targets catch two mistakes: creating the lock file through a dangling link would make
  // missing appear, and following a link to an existing file could change the 14 bytes in kept.
  for (const auto& link : links) {
    SCOPED_TRACE(link.target);
    std::filesystem::remove(path + "-holds");
    std::filesystem::create_symlink(elsewhere + link.target, path + "-holds");
    for (const qor::OpenMode mode : {qor::OpenMode::ReadShared, qor::OpenMode::ReadWriteShared}) {
      qor::FILE_OPEN(people.file, mode);
      ExpectError(qor::err::AccessDenied, path + "-holds is a symbolic link");
      qor::FILE_CLOSE(people.file);
    }
    EXPECT_EQ(std::filesystem::exists(elsewhere + link.target), link.existing);
    if (link.existing) {
      EXPECT_EQ(std::filesystem::file_size(elsewhere + link.target), 14u);
    }
  }
}

TEST_P(SqliteBadFiles, ReadingChangesNothingInTheFile) {
  Make(20);
  for (const char* mode : {"delete", "wal"}) {
    SCOPED_TRACE(mode);
    Sql(path, std::string("PRAGMA journal_mode = ") + mode);
    const std::string before = Bytes(path);
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_SETk(people.byName());
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) {
    }
    qor::FILE_CLOSE(people.file);
    EXPECT_EQ(Sql(path, "PRAGMA journal_mode"), std::string(mode) + "\n");
    // The comparison sits inside EXPECT_TRUE, so a failure does not print two whole database
    // files.
    EXPECT_TRUE(Bytes(path) == before);
  }
}

TEST_P(BadFiles, RecordsNumberedBelowOneAreFoundRefusedAndNumberedAnew) {
  for (const char* number : {"0", "-16"}) {
    SCOPED_TRACE(number);
    Make(5);
    // Changes number and name around the driver. The stored key values stay as they were, which is
    // why the report lists three problems for one record: the number and both keys.
    ASSERT_EQ(place.sql("bad.kvd",
                        std::string("UPDATE {records} SET kvd_id = ") + number + ", name = 'Zzzz' WHERE kvd_id = 3"),
              "");
    const std::string named = std::string("record ") + number;
    for (const qor::OpenMode mode : {qor::OpenMode::ReadShared, qor::OpenMode::ReadWriteShared}) {
      qor::FILE_OPEN(people.file, mode);
      ExpectError(qor::err::InvalidKeyFile, named + " is numbered below 1");
      qor::FILE_CLOSE(people.file);
    }
    const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
    ASSERT_TRUE(report.readable) << qor::FILEERRORMSG();
    EXPECT_EQ(report.records, 5);
    EXPECT_TRUE(report.keysDamaged);
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{named + ": numbered below 1 (a rebuild numbers it anew)",
                                        named + ": its PER:BY_NAME value does not match its fields",
                                        named + ": its PER:BY_CITY_AGE value does not match its fields"}));

    qor::FILE_BUILDf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    // The record's new number must lie above 5, so it cannot meet the number of another record.
    // The server writes a true comparison as t, SQLite as 1.
    EXPECT_EQ(place.sql("bad.kvd", "SELECT count(*), min(kvd_id) > 5 FROM {records} WHERE name = 'Zzzz'"),
              onServer() ? "1|t\n" : "1|1\n");
    EXPECT_EQ(place.sql("bad.kvd", "SELECT count(*) FROM {records}"), "5\n");
    EXPECT_TRUE(qor::FILE_CHECK(people.file).sound());
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_SETk(people.byName());
    // PREV right after SET starts from the end of the key, and Zzzz sorts behind the other names.
    // Finding it there shows that the record is back in the key.
    qor::FILE_PREV(people.file);
    EXPECT_EQ(qor::TrimRight(std::string(people.record.NAME, sizeof people.record.NAME)), "Zzzz");
    qor::FILE_CLOSE(people.file);
  }
}

TEST_P(SqliteBadFiles, NoHoldTakesTheByteOfTheSharingLocks) {
  Make(1);
  // Two holders on the same file stand for two stations. The first takes the shared file lock; the
  // other asks for the exclusive one at the end.
  qor::storage::LockFileHolds station, other;
  ASSERT_TRUE(station.open(path) && other.open(path));
  ASSERT_TRUE(station.lockFile(false));
  for (const std::int64_t number : {std::int64_t{0}, std::int64_t{-16}, std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(station.lock(number), qor::storage::HoldLocks::Result::Failed) << number;
    // Called although the lock failed. If it freed the byte of the sharing lock, other would get
    // its exclusive lock below.
    station.unlock(number);
  }
  EXPECT_FALSE(other.lockFile(true));  // the station's open still keeps an exclusive one out
}

TEST_P(BadFiles, RecordVersionsThatNoWriteCanBumpAreFoundAndReset) {
  // 9223372036854775807 is the largest signed 64-bit number, so adding one to it would overflow.
  std::vector<const char*> versions{"9223372036854775807", "0"};
  if (!onServer()) versions.push_back("'abc'");  // a server's bigint column holds numbers only
  for (const char* version : versions) {
    SCOPED_TRACE(version);
    Make(3);
    ASSERT_EQ(place.sql("bad.kvd", std::string("UPDATE {records} SET kvd_version = ") + version + " WHERE kvd_id = 2"),
              "");
    const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
    ASSERT_TRUE(report.readable) << qor::FILEERRORMSG();
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("record 2: its version holds "), std::string::npos) << report.problems[0];
    EXPECT_TRUE(report.keysDamaged);
    qor::FILE_BUILDf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_TRUE(qor::FILE_CHECK(people.file).sound());
    // A watched save of the record is written again.
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    // WATCH comes before the GET, so that the record read is the one being watched when PUT saves
    // it. The save works again because the build has reset the version.
    qor::FILE_WATCH(people.file);
    qor::FILE_GETfl(people.file, 2);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::StoreFixed(people.record.CITY, sizeof people.record.CITY, "Saved");
    qor::FILE_PUTf(people.file);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_CLOSE(people.file);
  }
}

// BadFiles runs on both engines, which is why several of its tests branch on onServer(); the
// derived fixtures run on one and need no such branch.
ON_BOTH_ENGINES(BadFiles);
ON_SQLITE_ONLY(SqliteBadFiles);
ON_SERVER_ONLY(ServerBadFiles);

}  // namespace
