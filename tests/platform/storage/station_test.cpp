// Several stations on one file, on either engine: holds, watched rewrites, an exclusive
// open, reading during another's writes, and writers killed at random moments, over one
// file and over two.
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "platform/core/collation.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "station_process.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

class Stations : public EngineTest {
 protected:
  void SetUp() override {
    CreateAndOpen(people);
    for (const char* code : {"a", "b", "c"}) ADD_PERSON(people, std::string("Name ") + code, "X", 1, code);
  }
  void Read(const std::string& code, bool hold = false, bool watch = false) {
    people.setAtCode(code);
    if (hold) qor::FILE_HOLDf(people.file);
    if (watch) qor::FILE_WATCH(people.file);
    qor::FILE_NEXT(people.file);
  }
  std::string path = place.file("shared.kvd");
  PersonFile people{path};
};

// What SQLite's locks need of this station.
class SqliteStations : public Stations {};
// What only a server lets a test arrange.
class ServerStations : public Stations {};

// A server drops a killed station's locks when its process for that station notices the
// closed connection, a moment after the kill (SQLite's go with the process): `attempt` is
// repeated while it is refused with `refusal`, for 10 s at most.
void WhileTheDeadStationsLocksLinger(const std::function<void()>& attempt, int refusal) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    attempt();
    if (qor::ERRCODE() != refusal || std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_P(Stations, AHeldRecordIsRefusedToOthersUntilItsHolderDies) {
  Station holder({"hold", path, "b"});
  ASSERT_EQ(holder.line(), "held");
  Read("b", /*hold*/ true);
  EXPECT_EQ(qor::ERRCODE(), qor::err::RecordHeld);
  Read("b");  // reading without a hold still works
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(people.name(), "Name b");
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Changed");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::RecordHeld);
  qor::FILE_DELETE(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::RecordHeld);
  Read("c", true);
  EXPECT_EQ(qor::ERRCODE(), 0);  // other records are free
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::Held), "1");

  holder.kill();  // kill -9: the system drops its locks
  WhileTheDeadStationsLocksLinger([&] { Read("b", true); }, qor::err::RecordHeld);
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Changed");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();

  // Now this station holds b: the other station cannot rewrite it.
  Station writer({"put", path, "b", "Theirs"});
  EXPECT_EQ(writer.line(), "put 43");
  EXPECT_EQ(writer.wait(), qor::err::RecordHeld);
}

TEST_P(Stations, AWatchedRecordChangedElsewhereIsNotRewritten) {
  Read("a", false, /*watch*/ true);
  ASSERT_EQ(qor::ERRCODE(), 0);
  Station writer({"put", path, "a", "Theirs"});
  ASSERT_EQ(writer.wait(), 0);
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Mine");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::RecordChanged);
  Read("a", false, true);  // read again: the other station's version, which may be rewritten
  EXPECT_EQ(people.name(), "Theirs");
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "Mine");
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
  // Without a watch the last writer wins.
  Read("c");
  Station other({"put", path, "c", "Theirs"});
  ASSERT_EQ(other.wait(), 0);
  qor::FILE_PUTf(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
}

// Whether another station can begin writing the file at once.
bool AnotherStationCanWrite(const std::string& path) {
  Station other({"trywrite", path});
  const std::string said = other.line();
  EXPECT_TRUE(said == "write free" || said == "write busy") << said;
  return said == "write free";
}

TEST_P(Stations, TheDataVersionChangesWithAnotherStationsCommitOnly) {
  const std::string before = qor::FILE_GET_PROPERTY(people.file, qor::prop::DataVersion);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  ADD_PERSON(people, "Name d", "X", 1, "d");  // this station's own write
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::DataVersion), before);
  Station writer({"put", path, "a", "Theirs"});
  ASSERT_EQ(writer.wait(), 0);
  // A server's notification travels on its own: it is read as it comes.
  std::string after = before;
  for (int attempt = 0; attempt < 500 && after == before; ++attempt) {
    after = qor::FILE_GET_PROPERTY(people.file, qor::prop::DataVersion);
    if (after == before) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(after, before);
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::DataVersion), "");
  EXPECT_NE(qor::ERRCODE(), 0) << "a closed file has no data version";
}

TEST_P(SqliteStations, OpeningTheFileAgainKeepsThisStationsLocks) {
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2, nullptr);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  ADD_PERSON(people, "Pending", "X", 1, "p");
  ASSERT_FALSE(AnotherStationCanWrite(path));
  // The checks of an open read the file through SQLite: a handle of their own, once
  // closed, would have dropped every lock this process holds on it.
  {
    PersonFile again(path);
    qor::FILE_OPEN(again.file, qor::OpenMode::ReadShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_CLOSE(again.file);
  }
  EXPECT_FALSE(AnotherStationCanWrite(path));
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_TRUE(AnotherStationCanWrite(path));
}

TEST_P(Stations, ReadersKeepReadingWhileAnotherStationWrites) {
  Station writer({"pending", path});
  ASSERT_EQ(writer.line(), "pending");  // its transaction is open and has added a record
  qor::View view(people.file);
  qor::FILE_OPEN(view);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  qor::VIEW_SETvl(view, 0);
  int seen = 0;
  for (qor::FILE_NEXT(view); qor::ERRCODE() == 0; qor::FILE_NEXT(view)) ++seen;
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
  EXPECT_EQ(seen, 3);  // not blocked, and the open transaction is not seen
  writer.closeInput();
  ASSERT_EQ(writer.wait(), 0);
  qor::FILE_FLUSH(view);
  qor::VIEW_SETvl(view, 0);
  seen = 0;
  for (qor::FILE_NEXT(view); qor::ERRCODE() == 0; qor::FILE_NEXT(view)) ++seen;
  EXPECT_EQ(seen, 4);
}

TEST_P(Stations, AWriterKilledAtRandomMomentsLeavesWholeTransactions) {
  qor::FILE_CLOSE(people.file);
  constexpr int kPerTransaction = 7;
  std::mt19937 random(20240601);
  int committed = 0;
  for (int round = 0; round < 5; ++round) {
    Station writer({"writer", path, std::to_string(kPerTransaction), std::to_string(round * 10000 + 1)});
    const std::string first = writer.line();
    ASSERT_EQ(first.rfind("committed", 0), 0u) << first << " exit " << writer.wait();
    ++committed;
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
    writer.kill();
    while (!writer.line(std::chrono::milliseconds(0)).empty()) ++committed;

    EXPECT_EQ(place.integrity("shared.kvd"), "ok\n");
    // Codes are "transaction-i" (at most 7 characters, the field's capacity).
    // Every transaction is there whole: each CITY (its transaction) has all its records.
    EXPECT_EQ(place.sql("shared.kvd",
                        "SELECT CITY, count(*) FROM {records} WHERE CITY LIKE 'T%' GROUP BY CITY HAVING "
                        "count(*) <> " +
                            std::to_string(kPerTransaction)),
              "");
    // The key values agree with the fields: reading by key finds every record.
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_SETk(people.byName());
    std::int64_t byKey = 0;
    std::string previous;
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) {
      EXPECT_LE(qor::CompareBlankPadded(qor::SortFold(previous), qor::SortFold(people.name())), 0);
      previous = people.name();
      ++byKey;
    }
    EXPECT_EQ(byKey, qor::RECORDS(people.file));
    qor::FILE_CLOSE(people.file);
  }
  EXPECT_GT(committed, 0);
}

TEST_P(Stations, AWriterOverTwoFilesKilledAtRandomMomentsLeavesBothBeforeOrAfterEachTransaction) {
  qor::FILE_CLOSE(people.file);
  const std::string otherPath = place.file("other.kvd");
  {
    PersonFile other(otherPath);
    CreateAndOpen(other);
  }
  // The transactions each file holds, as the engine finds them after the crash.
  const std::string transactions = "SELECT DISTINCT CITY FROM {records} WHERE CITY LIKE 'T%' ORDER BY CITY";
  std::mt19937 random(20261222);
  for (int round = 0; round < 8; ++round) {
    Station writer({"pair", path, otherPath, "3", std::to_string(round * 1000 + 1)});
    std::string last = writer.line();
    ASSERT_EQ(last.rfind("committed", 0), 0u) << last << " exit " << writer.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
    writer.kill();
    for (std::string line = last; !line.empty(); line = writer.line(std::chrono::milliseconds(0))) last = line;

    for (const char* file : {"shared.kvd", "other.kvd"}) EXPECT_EQ(place.integrity(file), "ok\n") << file;
    const std::string inFirst = place.sql("shared.kvd", transactions);
    EXPECT_EQ(inFirst, place.sql("other.kvd", transactions)) << "round " << round;
    EXPECT_NE(inFirst.find("T" + last.substr(std::string("committed ").size()) + "\n"), std::string::npos) << last;
  }
}

TEST_P(Stations, AnExclusiveOpenKeepsOtherStationsOut) {
  qor::FILE_CLOSE(people.file);
  {
    Station alone({"exclusive", path});
    ASSERT_EQ(alone.line(), "exclusive");
    for (const qor::OpenMode mode :
         {qor::OpenMode::ReadWriteShared, qor::OpenMode::ReadShared, qor::OpenMode::ReadWriteExclusive}) {
      qor::FILE_OPEN(people.file, mode);
      EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied) << static_cast<int>(mode);
      EXPECT_NE(qor::FILEERRORMSG().find("sharing mode"), std::string::npos) << qor::FILEERRORMSG();
    }
  }  // killed: its open dies with it
  WhileTheDeadStationsLocksLinger([&] { qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared); },
                                  qor::err::AccessDenied);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  Station refused({"exclusive", path});
  const std::string said = refused.line();
  EXPECT_EQ(said.rfind("open failed 5 ", 0), 0u) << said;
}

// The driver reads a held record, then takes its hold: what another station wrote in
// between must not be lost. A server's hold is a statement, so the test can step in there.
TEST_P(ServerStations, AHeldReadGivesTheRecordAsItIsOnceHeld) {
  PersonFile other(path);
  qor::FILE_OPEN(other.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  bool steppedIn = false;
  qor::storage::StateOf(people.file).own().setTrace([&](std::string_view sql) {
    if (steppedIn || sql.find("pg_try_advisory_lock(?::int4") == std::string_view::npos) return;
    steppedIn = true;  // the other station holds b, rewrites it and lets it go
    other.setAtCode("b");
    qor::FILE_HOLDf(other.file);
    qor::FILE_NEXT(other.file);
    qor::StoreFixed(other.record.NAME, sizeof other.record.NAME, "Theirs");
    qor::FILE_PUTf(other.file);
    qor::FILE_CLOSE(other.file);
  });
  Read("b", /*hold*/ true);
  qor::storage::StateOf(people.file).own().setTrace({});
  ASSERT_TRUE(steppedIn);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(people.name(), "Theirs");
  people.record.AGE += 1;  // and a rewrite keeps the other station's change
  qor::FILE_PUTf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(place.sql("shared.kvd", "SELECT NAME, AGE FROM {records} WHERE CODE = 'b'"), "Theirs|2\n");
}

ON_BOTH_ENGINES(Stations);
ON_SERVER_ONLY(ServerStations);
ON_SQLITE_ONLY(SqliteStations);

}  // namespace
