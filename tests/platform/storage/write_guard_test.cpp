// The write guard of a connection (engine.h): what a change did not commit is rolled back
// when the guard ends, keeping the failure that stopped the change, on either engine.
#include "storage_test_support.h"

namespace {

using namespace storage_test;
using qor::storage::Connection;
using qor::storage::StatementUse;
using qor::storage::WriteGuard;

class WriteGuards : public EngineTest {
 protected:
  // The rows of the temporary table `kept` on `db`; -1 when it cannot be counted.
  static std::int64_t Rows(Connection& db) {
    StatementUse count(db.statement("SELECT count(*) FROM kept"));
    return count && count.step() == qor::storage::Step::Row ? count.columnInt(0) : -1;
  }
};

TEST_P(WriteGuards, WhatWasNotCommittedIsRolledBackKeepingTheFailure) {
  PersonFile people(place.file("people.kvd"));
  CreateAndOpen(people);
  Connection& db = qor::storage::StateOf(people.file).own();
  {
    WriteGuard write(db);
    ASSERT_TRUE(write.begin()) << db.failure().message;
    ASSERT_TRUE(db.exec("CREATE TEMP TABLE kept(n integer)")) << db.failure().message;
    ASSERT_TRUE(db.exec("INSERT INTO kept VALUES(1)")) << db.failure().message;
    ASSERT_TRUE(write.commit()) << db.failure().message;
  }
  EXPECT_EQ(Rows(db), 1);  // committed: it stays
  {
    WriteGuard write(db);
    ASSERT_TRUE(write.begin()) << db.failure().message;
    ASSERT_TRUE(db.exec("INSERT INTO kept VALUES(2)")) << db.failure().message;
    EXPECT_FALSE(db.exec("SELECT nosuch FROM kept"));
  }
  // The change stopped by the failure is undone, and the failure is still the one said.
  EXPECT_NE(db.failure().message.find("nosuch"), std::string::npos) << db.failure().message;
  EXPECT_EQ(Rows(db), 1);
  {
    WriteGuard closing(db, true);
    ASSERT_TRUE(closing.begin()) << db.failure().message;
    ASSERT_TRUE(db.exec("INSERT INTO kept VALUES(3)")) << db.failure().message;
  }
  EXPECT_FALSE(db.isOpen());  // a guard that closes rolled back by closing
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
}

ON_BOTH_ENGINES(WriteGuards);

}  // namespace
