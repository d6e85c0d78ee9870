// Transactions, writing, duplicates, memo parts and properties.
#include "platform/storage/file_name.h"
#include "platform/storage/transactions.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

// Drives the file API through writes, one test per concern: transactions, duplicate keys and
// current records, memo parts, declaration properties and the SQLite page cache. Each test starts
// on a newly created, open people file with a memo, and acts on it through the record buffer, the
// file calls and then ERRCODE. Since calls share that error code and the file's current record,
// the order of steps within a test matters.
class Writing : public EngineTest {
 protected:
  void SetUp() override { CreateAndOpen(people); }
  // Must stay above people, whose initializer reads it: members are built in declaration order.
  std::string path = place.file("write.kvd");
  PersonFile people{path, /*withMemo*/ true};
};

TEST_P(Writing, TransactionsCommitOrRollBackWhole) {
  qor::LOGOUT(2, nullptr);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);  // no file takes part
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::Transaction), "1");
  qor::LOGOUT(2, nullptr);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  ADD_PERSON(people, "Gone", "C", 1, "g1");
  ADD_PERSON(people, "Gone", "C", 2, "g2");
  // The refused second LOGOUT leaves the first transaction open, so the ROLLBACK below still
  // succeeds and removes both records.
  qor::LOGOUT(2, nullptr);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);  // one is open already
  qor::ROLLBACK();
  EXPECT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(qor::RECORDS(people.file), 0);
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2, nullptr);
  ADD_PERSON(people, "Kept", "C", 1, "k1");
  // A record written in the transaction is locked for the other stations until it ends.
  PersonFile other(path, true);
  qor::FILE_OPEN(other.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // Only the place is set here. The NEXT comes after the COMMIT, when k1 is no longer locked.
  qor::FILE_SETk(other.byName());
  ADD_PERSON(people, "Kept", "C", 2, "k2");
  qor::COMMIT();
  EXPECT_EQ(qor::ERRCODE(), 0);
  qor::COMMIT();
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  qor::FILE_NEXT(other.file);
  EXPECT_EQ(other.name(), "Kept");
  // k1 and k2; the rolled back g1 and g2 left nothing behind.
  EXPECT_EQ(qor::RECORDS(other.file), 2);
  qor::FILE_CLOSE(other.file);
}

TEST_P(Writing, RewritingDeletingAndDuplicates) {
  ADD_PERSON(people, "Adams", "C", 1, "A");
  ADD_PERSON(people, "Baker", "C", 2, "B");
  // Fills the record buffer without adding it. Code A is already taken by Adams, so the unique
  // code key reports a duplicate before the add is tried.
  people.set("Other", "C", 3, "A");
  EXPECT_TRUE(qor::FILE_DUPLICATEk(people.byCode()));
  EXPECT_FALSE(qor::FILE_DUPLICATEk(people.byName()));  // allows duplicates
  qor::FILE_ADDf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DuplicateKey);
  qor::FILE_GETfl(people.file, 0);
  EXPECT_FALSE(qor::FILE_GET_PROPERTY(people.file, qor::prop::Held) == "1");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);  // no current record
  qor::FILE_SETk(people.byCode());
  qor::FILE_NEXT(people.file);  // Adams: its own value is no duplicate
  EXPECT_FALSE(qor::FILE_DUPLICATEk(people.byCode()));
  // Code B belongs to Baker, so the rewrite is refused. Adams stays the current record, which lets
  // the next PUT succeed with Z without another read.
  qor::StoreCString(people.record.CODE.bytes, sizeof people.record.CODE.bytes, "B");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DuplicateKey);
  qor::StoreCString(people.record.CODE.bytes, sizeof people.record.CODE.bytes, "Z");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
  qor::FILE_SETk(people.byCode());
  // Right after SETk, PREV reads from the end of the key: the codes are now B and Z, so Z comes
  // first.
  qor::FILE_PREV(people.file);
  EXPECT_EQ(people.name(), "Adams");  // found under its new code
  qor::FILE_DELETE(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
  qor::FILE_DELETE(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
  // Baker alone is left: the refused add stored nothing and the second delete had no record to
  // remove.
  EXPECT_EQ(qor::RECORDS(people.file), 1);
}

TEST_P(Writing, MemoPartsTravelWithTheRecordUnlessLeftAlone) {
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::MemoCount), "1");
  people.set("Memo", "C", 1, "M");
  qor::FILE_SET_PROPERTY(people.file, qor::prop::MemoPart, -1, "A note that is longer than forty characters, cut");
  qor::FILE_ADDf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  // Changes only the memo in memory; the stored one stays as added, cut to its first 40
  // characters.
  qor::FILE_SET_PROPERTY(people.file, qor::prop::MemoPart, -1, "scribbled");
  qor::FILE_SETf(people.file);
  qor::FILE_NOMEMO(people.file);
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::MemoPart, -1), "scribbled");  // left alone
  qor::FILE_PUTf(people.file);  // a rewrite after such a read keeps the stored memo
  // NOMEMO is not called again, so this read fetches the memo and shows what is stored.
  qor::FILE_SETf(people.file);
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::MemoPart, -1), "A note that is longer than forty charact");
}

TEST_P(Writing, DeclarationProperties) {
  struct Case {
    int property, index;
    const char* expected;
  };
  // A null expected value stands for the file name, which depends on the temporary folder and is
  // worked out in the loop.
  const Case fileCases[] = {{qor::prop::FileName, 0, nullptr},
                            {qor::prop::FieldCount, 0, "6"},
                            {qor::prop::FieldLabel, 5, "PER:CODE"},
                            {qor::prop::ThreadedFile, 0, "0"},
                            {qor::prop::CurrentKey, 0, "0"}};
  for (const Case& c : fileCases) {
    EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, c.property, c.index),
              c.expected ? c.expected : qor::DisplayFileName(path))
        << c.property;
  }
  // Component 2 of this key is field 3, AGE, in descending order; component 1 ascends.
  const Case keyCases[] = {{qor::prop::KeyComponents, 0, "2"},
                           {qor::prop::KeyDuplicates, 0, "1"},
                           {qor::prop::KeyLabel, 0, "PER:BY_CITY_AGE"},
                           {qor::prop::KeyNoCase, 0, "0"},
                           {qor::prop::KeyPrimary, 0, "0"},
                           {qor::prop::KeyComponentField, 2, "3"},
                           {qor::prop::KeyComponentAscending, 2, "0"},
                           {qor::prop::KeyComponentAscending, 1, "1"}};
  for (const Case& c : keyCases) {
    EXPECT_EQ(qor::KEY_GET_PROPERTY(people.byCityAge(), c.property, c.index), c.expected) << c.property;
  }
  qor::FILE_SETk(people.byCode());
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::CurrentKey), "2");
  // WHAT refers to the field inside the record buffer itself, not to a copy.
  EXPECT_EQ(qor::WHAT(people.file, 3).address(), &people.record.AGE);
  EXPECT_EQ(qor::FILE_SEND(people.file, "Recover=1"), "1");
  EXPECT_EQ(qor::FILE_SEND(people.file, "nonsense"), "");
}

// The page cache a "CACHE=" option asked for, in KiB, as SQLite holds it for the file's
// own connection.
int PageCacheKiB(qor::File& file) {
  sqlite3_stmt* size = nullptr;
  sqlite3_prepare_v2(qor::storage::SqliteOwn(qor::storage::StateOf(file)).handle(), "PRAGMA main.cache_size", -1, &size,
                     nullptr);
  const int pragma = sqlite3_step(size) == SQLITE_ROW ? sqlite3_column_int(size, 0) : 0;
  sqlite3_finalize(size);
  // SQLite gives a cache size set in KiB as a negative number, so -256 becomes 256. A failed query
  // gives 0.
  return -pragma;
}

TEST_P(Writing, ThePageCacheAskedForHoldsFromTheOpenAndAfterEveryTransaction) {
  qor::FILE_CLOSE(people.file);
  // Sent while the file is closed, so the size has to be kept until the open applies it.
  EXPECT_EQ(qor::FILE_SEND(people.file, "CACHE=256"), "256");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  if (!onServer()) {
    EXPECT_EQ(PageCacheKiB(people.file), 256);
  }
  // Asked for during a transaction over two files: the carrying file's when it ends, the
  // other's at once.
  PersonFile others{place.file("others.kvd")};
  CreateAndOpen(others);
  qor::FILE_SET_PROPERTY(others.file, qor::prop::Transaction, 0, "1");
  // people joins as the argument, others through its Transaction property.
  qor::LOGOUT(2, &people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_SEND(people.file, "CACHE=128"), "128");
  EXPECT_EQ(qor::FILE_SEND(others.file, "CACHE=96"), "96");
  ADD_PERSON(people, "Kept", "C", 1, "k1");
  ADD_PERSON(others, "Also", "C", 1, "a1");
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(people.file), 1);
  EXPECT_EQ(qor::RECORDS(others.file), 1);
  if (!onServer()) {
    EXPECT_EQ(PageCacheKiB(people.file), 128);
    EXPECT_EQ(PageCacheKiB(others.file), 96);
  }
  qor::FILE_CLOSE(others.file);
  // 0, or anything not a size, is the default again; the size is bounded.
  const struct {
    const char* option;
    const char* reply;
    int kibibytes;
  } cases[] = {{"CACHE=0", "0", 2000},
               {"cache = 64", "64", 64},
               {"CACHE=-5", "0", 2000},
               {"CACHE=lots", "0", 2000},
               {"CACHE=99999999", "1048576", 1048576}};
  for (const auto& c : cases) {
    EXPECT_EQ(qor::FILE_SEND(people.file, c.option), c.reply) << c.option;
    if (!onServer()) {
      EXPECT_EQ(PageCacheKiB(people.file), c.kibibytes) << c.option;
    }
  }
}

ON_BOTH_ENGINES(Writing);

}  // namespace
