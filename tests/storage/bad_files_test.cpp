// Files that are missing, read only, not databases, truncated, damaged or made for another
// declaration: each gives its code and a message, never a crash or a misread record.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/storage/transactions.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

// Members are built in the order written and destroyed in reverse: the folder must exist before
// the path is formed, and the file object goes before its folder is removed.
class BadFiles : public ::testing::Test {
 protected:
  // A closed file of `count` records.
  void Make(int count) { MakeClosedFile(people, count); }
  // Mode 0x42 needs write access, while 0x40 only reads. The message is matched by a part of it.
  // The close at the end clears the error, so a test that wants the code of the failed open must
  // open the file itself.
  void ExpectOpenFails(int code, const std::string& message) {
    qor::FILE_OPEN(people.file, 0x42);
    EXPECT_EQ(qor::ERRCODE(), code) << qor::FILEERRORMSG();
    EXPECT_NE(qor::FILEERRORMSG().find(message), std::string::npos) << qor::FILEERRORMSG() << " wanted " << message;
    qor::FILE_CLOSE(people.file);
  }
  TempFolder dir;
  std::string path = dir.file("bad.kvd");
  PersonFile people{path};
};

TEST_F(BadFiles, MissingAndReadOnlyFiles) {
  ExpectOpenFails(qor::err::FileNotFound, "no such file");
  Make(3);
  ::chmod(path.c_str(), 0444);
  ExpectOpenFails(qor::err::AccessDenied, "read only");
  qor::FILE_OPEN(people.file, 0x40);  // read only works
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
  // The file is open for reading, so the refusal comes at the write itself and not at the open.
  qor::FILE_ADDf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied);
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoTransactions);
  // The file is still open from above; a second open is refused with its own code.
  qor::FILE_OPEN(people.file, 0x40);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AlreadyOpen);
  qor::FILE_CLOSE(people.file);
}

// Leaves beside `path` the journal of a change whose writer died: a process that rewrites
// every record with a cache too small to hold the change (so the file itself is written)
// and ends without committing.
void LeaveHotJournal(const std::string& path) {
  // The child must die without cleaning up. _exit skips destructors and exit handlers, so the
  // test's folder survives and the open transaction is not rolled back.
  const pid_t writer = ::fork();
  if (writer == 0) {
    // Left open on purpose: closing the connection would roll the change back and remove the
    // journal.
    sqlite3* db = qor::testing::OpenPastTheGuard(path);
    sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE records SET NAME = 'Half written', CITY = 'Nowhere'",
                 nullptr, nullptr, nullptr);
    ::_exit(0);
  }
  // Waiting makes sure that the writer is gone and its locks are released before the test looks at
  // the files.
  int status = 0;
  ::waitpid(writer, &status, 0);
}

TEST_F(BadFiles, AChangeCutOffByItsWritersDeathIsUndoneBeforeTheFileIsRead) {
  // 500 records need far more than the single page of cache the writer allows itself, so changed
  // pages reach the file before any commit.
  Make(500);
  const std::string before = Sql(path, "SELECT count(*), group_concat(NAME || CITY) FROM records");
  LeaveHotJournal(path);
  // Without a journal that holds something there would be nothing to undo, and the rest would pass
  // for the wrong reason.
  ASSERT_GT(std::filesystem::file_size(path + "-journal"), 0u);
  // Marked read only, the file cannot be put back: the open says so and reads nothing.
  ::chmod(path.c_str(), 0444);
  qor::FILE_OPEN(people.file, 0x40);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied);
  EXPECT_NE(qor::FILEERRORMSG().find("journal of an interrupted change"), std::string::npos) << qor::FILEERRORMSG();
  ::chmod(path.c_str(), 0644);
  // An open for reading only plays the journal back first.
  qor::FILE_OPEN(people.file, 0x40);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(people.file), 500);
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  // rfind with position 0 tests how the name begins. "Half written" here would mean that the
  // cut-off change was read as real data.
  EXPECT_EQ(people.name().rfind("Name", 0), 0u) << people.name();
  qor::FILE_CLOSE(people.file);
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  EXPECT_EQ(Sql(path, "SELECT count(*), group_concat(NAME || CITY) FROM records"), before);
}

TEST_F(BadFiles, FilesThatAreNotSoundDataFiles) {
  { std::ofstream(path) << "LNAME,FNAME\nSmith,John\n"; }
  // The stream above sits in its own block, so its text is written out and the file closed before
  // this open.
  ExpectOpenFails(qor::err::DriverError, "not a database");
  EXPECT_EQ(qor::FILEERRORCODE(), "");  // (cleared by the close)
  Make(3000);
  ::truncate(path.c_str(), std::filesystem::file_size(path) / 2);
  ExpectOpenFails(qor::err::DriverError, "truncated");
  { std::ofstream(path, std::ios::trunc); }
  // SQLite itself takes a file of no bytes as a new, empty database, so this refusal has to come
  // from the driver.
  ExpectOpenFails(qor::err::DriverError, "empty");
  // An SQLite database of some other program.
  std::filesystem::remove(path);
  // The table has the name the driver uses for its own, so the name alone must not be enough to
  // accept the file.
  Sql(path, "CREATE TABLE records(x)");
  ExpectOpenFails(qor::err::DriverError, "was not made by the KORVANTE driver");
}

TEST_F(BadFiles, AFileOfAnotherDeclarationIsRefusedClearly) {
  Make(2);
  qor::FileDecl other = PersonDeclaration(path);
  // The only difference is that the first key now minds case. That changes the order of the index,
  // so reading by this key would no longer fit the file.
  other.keys[0].noCase = false;
  Person record{};
  qor::File otherFile(other, &record);
  qor::FILE_OPEN(otherFile, 0x42);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_EQ(qor::FILEERRORCODE(), "declaration");
  EXPECT_NE(qor::FILEERRORMSG().find("was made for another declaration: the file has \"key 1 PER:BY_NAME dup nocase"),
            std::string::npos)
      << qor::FILEERRORMSG();
}

TEST_F(BadFiles, ADamagedKeyIsReportedAndRebuilt) {
  Make(3000);
  const std::string root = Sql(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'kvd_index_BY_NAME'");
  // stol stops at the line end that Sql puts after the value.
  const long page = std::stol(root);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so page 5 starts at 4 * 4096 = 16384. This relies on pages of
    // 4096 bytes. The 4000 bytes written from offset 8 end at 4008, so only the index's root page
    // is damaged and the records stay whole.
    file.seekp((page - 1) * 4096 + 8);
    std::string garbage(4000, '\x5A');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  ExpectOpenFails(qor::err::InvalidKeyFile, "key index is damaged");
  // The rebuild runs on the closed file, as the failed open above has just closed it, and makes
  // the key again from the records.
  qor::FILE_BUILDf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_OPEN(people.file, 0x42);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(people.file), 3000);
  qor::FILE_SETk(people.byName());
  int read = 0;
  // Reads in key order until the first error, which includes the end of the file. A count of 3000
  // shows that the new key reaches each record.
  for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) ++read;
  EXPECT_EQ(read, 3000);
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok\n");
}

TEST_F(BadFiles, TextsLongerThanTheirFieldAreCut) {
  Make(1);
  // SQLite does not enforce text lengths, so another program can store more than the record has
  // room for.
  Sql(path, "UPDATE records SET NAME = 'A name far too long for twelve', CODE = 'ABCDEFGHIJ'");
  qor::FILE_OPEN(people.file, 0x40);
  qor::FILE_SETf(people.file);
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  // NAME is compared as exactly 12 characters and not as a terminated string: "A name far t" fills
  // the field. CODE keeps 7 of its 10 letters.
  EXPECT_EQ(std::string(people.record.NAME, 12), "A name far t");
  EXPECT_EQ(people.code(), "ABCDEFG");
  // A value assigned in the program is cut at the same place as one read from the file.
  people.set("A name far too long", "C", 1, "X");
  EXPECT_EQ(std::string(people.record.NAME, 12), "A name far t");
}

}  // namespace

namespace {

TEST_F(BadFiles, AFileReplacedUnderAReaderIsNoticedAtItsNextRead) {
  Make(3);
  qor::FILE_OPEN(people.file, 0x40);
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  // Another program makes the file anew (kvd create --force) while this one reads.
  PersonFile maker(path);
  // Done through a second file object on the same path, so the reader is not told and has to find
  // out by itself.
  qor::FILE_CREATE(maker.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::ERRCODE(), 90);
  EXPECT_NE(qor::FILEERRORMSG().find("was replaced by another file: open it again"), std::string::npos)
      << qor::FILEERRORMSG();
  qor::FILE_CLOSE(people.file);
  qor::FILE_OPEN(people.file, 0x40);
  ASSERT_EQ(qor::ERRCODE(), 0);
  // The reader had 3 records before. Zero shows that opening again reaches the new file and not
  // the old one.
  EXPECT_EQ(qor::RECORDS(people.file), 0);
  qor::FILE_CLOSE(people.file);
}

}  // namespace

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Covers both journal modes, since a reader could leave traces in the file in either.
TEST_F(BadFiles, ReadingChangesNothingInTheFile) {
  Make(20);
  for (const char* mode : {"delete", "wal"}) {
    SCOPED_TRACE(mode);
    Sql(path, std::string("PRAGMA journal_mode = ") + mode);
    // Taken after the mode is set, because switching between delete and wal changes the file's
    // header.
    const std::string before = Bytes(path);
    qor::FILE_OPEN(people.file, 0x40);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_SETk(people.byName());
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) {
    }
    qor::FILE_CLOSE(people.file);
    EXPECT_EQ(Sql(path, "PRAGMA journal_mode"), std::string(mode) + "\n");
    // Compared inside EXPECT_TRUE so that a failure does not print two whole database files.
    EXPECT_TRUE(Bytes(path) == before);
  }
}

}  // namespace
