// A file on a primary server with a hot standby that streams from it (made by
// pg_basebackup -R, as an office would), named by one URI of both hosts: browsing reads
// come from the standby with read=standby and see this station's own changes at once;
// writes, holds and watches stay on the primary; with the primary gone reads go on and
// changes fail at once, and after the standby's promotion the same open file writes again.
#include <chrono>
#include <thread>

#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;
using qor::testing::PgTestServer;
using Clock = std::chrono::steady_clock;

class PrimaryAndStandby : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    primary = PgTestServer::Start(error);
    ASSERT_TRUE(primary) << error;
    ASSERT_EQ(primary->sql("postgres", "CREATE DATABASE office"), "");
    standby = primary->StartStandby(error);
    ASSERT_TRUE(standby) << error;
  }
  // The URI of the file on both hosts, the primary named second (libpq finds it).
  std::string Uri(bool standbyReads) const {
    return "postgresql:///office?host=" + standby->folder() + "," + primary->folder() +
           "&user=quillet&file=people.kvd" + (standbyReads ? "&read=standby" : "");
  }
  // Waits until the standby has replayed everything the primary has logged (a commit that
  // waits for the log's flush flushes all before it).
  void AwaitReplay() const {
    ASSERT_EQ(primary->sql("office", "SET synchronous_commit = on; CREATE TEMP TABLE flushed()"), "");
    const std::string position = primary->sql("office", "SELECT pg_current_wal_flush_lsn()");
    ASSERT_FALSE(position.empty());
    const std::string caught =
        "SELECT pg_last_wal_replay_lsn() >= '" + position.substr(0, position.size() - 1) + "'::pg_lsn";
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (standby->sql("office", caught) != "t\n") {
      ASSERT_LT(Clock::now(), until) << "the standby does not replay";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // When the standby last began a statement of this program's (its own statistics).
  std::string StandbyReadAt() const {
    return standby->sql(
        "office",
        "SELECT coalesce(max(query_start)::text, '') FROM pg_stat_activity WHERE application_name = 'quillet' AND "
        "query LIKE 'SELECT%people.kvd%'");
  }
  // Opens a station's file with read=standby for reading and writing, waiting 2 s at most.
  static void OpenStation(PersonFile& people) {
    qor::FILE_SEND(people.file, "Recover=2");
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  // Reads the record of `code` by the code key (watched when asked).
  static void ReadCode(PersonFile& people, const std::string& code, bool watch = false) {
    people.setAtCode(code);
    if (watch) qor::FILE_WATCH(people.file);
    qor::FILE_NEXT(people.file);
  }
  std::unique_ptr<PgTestServer> primary, standby;
};

TEST_F(PrimaryAndStandby, BrowsingReadsComeFromTheStandbyAndSeeThisStationsOwnChanges) {
  {
    PersonFile made(Uri(false));
    CreateAndOpen(made);
    qor::LOGOUT(2, &made.file);
    for (int i = 0; i < 100; ++i) ADD_PERSON(made, "Name" + std::to_string(i), "C", i, std::to_string(1000 + i));
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  AwaitReplay();
  PersonFile people(Uri(true));
  ASSERT_NO_FATAL_FAILURE(OpenStation(people));
  // A page and a count, from the standby.
  const std::string before = StandbyReadAt();
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::RECORDS(people.file), 100);
  const std::string after = StandbyReadAt();
  EXPECT_NE(after, "\n");
  EXPECT_GT(after, before);
  // Each change is seen by the next read, rewritten under a watch, never refused as
  // another station's (89): the standby lags behind the primary meanwhile.
  for (int round = 0; round < 20; ++round) {
    ReadCode(people, "1007", true);
    ASSERT_EQ(qor::ERRCODE(), 0) << round << ": " << qor::FILEERRORMSG();
    ASSERT_EQ(people.name(), round == 0 ? "Name7" : "Round" + std::to_string(round - 1));
    qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Round" + std::to_string(round));
    qor::FILE_PUTf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << round << ": " << qor::FILEERRORMSG();
    ADD_PERSON(people, "Added" + std::to_string(round), "C", round, "a" + std::to_string(round));
    EXPECT_EQ(qor::RECORDS(people.file), 101 + round);
  }
  // Once the standby has replayed them, reads go to it again.
  AwaitReplay();
  const std::string replayed = StandbyReadAt();
  ReadCode(people, "1007");
  EXPECT_EQ(people.name(), "Round19");
  EXPECT_GT(StandbyReadAt(), replayed);
  // Holds and watched writes stay on the primary: a hold there is refused to another
  // station of the same URI.
  ReadCode(people, "1008");
  qor::FILE_HOLDf(people.file);
  ReadCode(people, "1008");
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  PersonFile other(Uri(true));
  qor::FILE_OPEN(other.file, qor::OpenMode::ReadWriteShared);
  other.setAtCode("1008");
  qor::FILE_HOLDf(other.file);
  qor::FILE_NEXT(other.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::RecordHeld) << qor::FILEERRORMSG();
}

TEST_F(PrimaryAndStandby, WithThePrimaryGoneReadsGoOnChangesFailAndThePromotedStandbyTakesThem) {
  {
    PersonFile made(Uri(false));
    CreateAndOpen(made);
    qor::LOGOUT(2, &made.file);
    for (int i = 0; i < 60; ++i) ADD_PERSON(made, "Name" + std::to_string(i), "C", i, std::to_string(1000 + i));
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  PersonFile people(Uri(true));
  ASSERT_NO_FATAL_FAILURE(OpenStation(people));
  // A record held, and a transaction under way, when the primary goes.
  ReadCode(people, "1003");
  qor::FILE_HOLDf(people.file);
  ReadCode(people, "1003");
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  AwaitReplay();  // what was committed has reached the standby (replication is asynchronous)
  PersonFile batch(Uri(false));
  qor::FILE_OPEN(batch.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::LOGOUT(2, &batch.file);
  for (int i = 0; i < 30; ++i) ADD_PERSON(batch, "Unfinished" + std::to_string(i), "C", i, "u" + std::to_string(i));
  primary->stop(false);  // as in a crash

  // Reads go on, from the standby.
  qor::View view(people.file);
  qor::FILE_OPEN(view);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  qor::VIEW_SETvl(view, 0);
  int read = 0;
  for (qor::FILE_NEXT(view); qor::ERRCODE() == 0; qor::FILE_NEXT(view)) ++read;
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord) << qor::FILEERRORMSG();
  EXPECT_EQ(read, 60);
  EXPECT_EQ(qor::RECORDS(people.file), 60);
  // A station that opens the file to read now reads from the standby alone; one that
  // opens it to write is refused.
  {
    PersonFile late(Uri(true));
    qor::FILE_SEND(late.file, "Recover=2");
    qor::FILE_OPEN(late.file, qor::OpenMode::ReadShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(qor::RECORDS(late.file), 60);
    ReadCode(late, "1059");
    EXPECT_EQ(late.name(), "Name59");
    qor::FILE_CLOSE(late.file);
    qor::FILE_OPEN(late.file, qor::OpenMode::ReadWriteShared);
    EXPECT_NE(qor::ERRCODE(), 0);
  }
  // A change fails at once, saying why, and so does a hold; the unfinished transaction
  // cannot commit.
  auto start = Clock::now();
  people.setAtCode("1005");
  qor::FILE_HOLDf(people.file);
  qor::FILE_NEXT(people.file);
  ExpectError(qor::err::DriverError, "no server of this file accepts changes now");
  EXPECT_FALSE(people.add("Lost", "C", 1, "lost"));
  ExpectError(qor::err::DriverError, "no server of this file accepts changes now");
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Changed");
  qor::FILE_PUTf(people.file);
  ExpectError(qor::err::DriverError, "no server of this file accepts changes now");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  qor::COMMIT();
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);

  // Promoted, the standby takes the changes of the same open file.
  ASSERT_TRUE(standby->promote());
  start = Clock::now();
  ADD_PERSON(people, "After", "C", 1, "after");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // A record held on the promoted server saves.
  people.setAtCode("1004");
  qor::FILE_HOLDf(people.file);
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Saved");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // Everything committed before the loss is there, nothing of the unfinished transaction.
  EXPECT_EQ(standby->sql("office",
                         "SELECT count(*), count(*) FILTER (WHERE name LIKE 'Unfinished%') FROM "
                         "\"people.kvd\""),
            "61|0\n");
  qor::FILE_CLOSE(view);
}

TEST_F(PrimaryAndStandby, AHoldOfTheLostPrimaryIsReportedAtTheNextSave) {
  {
    PersonFile made(Uri(false));
    CreateAndOpen(made);
    ADD_PERSON(made, "Adams", "C", 1, "1001");
  }
  PersonFile people(Uri(true));
  ASSERT_NO_FATAL_FAILURE(OpenStation(people));
  ReadCode(people, "1001");
  qor::FILE_HOLDf(people.file);
  ReadCode(people, "1001");
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  AwaitReplay();
  primary->stop(false);
  ASSERT_TRUE(standby->promote());
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Typed");
  qor::FILE_PUTf(people.file);
  ExpectError(qor::err::DriverError, "its hold is gone");
  // What was typed is still in the buffer; read again and held anew, the record saves.
  EXPECT_EQ(people.name(), "Typed");
  ReadCode(people, "1001");
  qor::FILE_HOLDf(people.file);
  ReadCode(people, "1001");
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Typed");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(standby->sql("office", "SELECT name FROM \"people.kvd\""), "Typed\n");
}

}  // namespace
