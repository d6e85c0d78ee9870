// A file on a server when things go wrong: a server that cannot be reached or does not
// answer, a refused login, a missing database, a lock or a statement that takes too long,
// the server stopped under browsing stations. Each gives its code and the server's or
// libpq's message within the time "Recover=" allows; none hangs, none crashes; and no
// message ever shows the password.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "platform/core/busy.h"
#include "platform/storage/file_name.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "station_process.h"
#include "storage_test_support.h"
#include "tests/support/answer_dropping_proxy.h"

namespace {

using namespace storage_test;
using Clock = std::chrono::steady_clock;

class ServerFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(database.ready()); }
  // Opens `people` within `seconds` of Recover=; the time it took.
  std::chrono::milliseconds Open(PersonFile& people, int seconds = 2) {
    qor::FILE_SEND(people.file, "Recover=" + std::to_string(seconds));
    const auto start = Clock::now();
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }
  qor::testing::TestDatabase database;
};

// A TCP port on this machine that takes connections and never answers.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no port on this machine to listen on";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(ServerFaults, ServersThatCannotBeReachedOrDoNotAnswer) {
  SilentPort silent;
  struct Case {
    std::string uri;
    const char* message;
  };
  const Case cases[] = {
      {"postgresql:///" + database.name() + "?host=/nonexistent-socket-folder&file=people.kvd",
       "No such file or directory"},
      {"postgresql://127.0.0.1:" + std::to_string(silent.port()) + "/db?file=people.kvd",
       "no answer from the server within 2 seconds"},
      {"postgresql:///" + database.name() + "?host=" + database.server().folder() + "&nonsense=1",
       "invalid URI query parameter"},
      {"postgresql:///" + database.name() + "?host=" + database.server().folder() + "&file=",
       "the file's name on the server is empty"},
      {"postgresql:///" + database.name() + "?host=" + database.server().folder() + "&file=a%23b", "holds '#'"},
  };
  for (const Case& c : cases) {
    PersonFile people(c.uri);
    const auto took = Open(people);
    ExpectError(qor::err::DriverError, c.message);
    EXPECT_LT(took, std::chrono::seconds(6)) << c.uri;
  }
}

TEST_F(ServerFaults, RefusedLoginsAndMissingDatabasesAndTables) {
  PersonFile made(database.uri("people.kvd"));
  CreateAndOpen(made);
  ADD_PERSON(made, "Adams", "C", 1, "a");
  database.sql("GRANT ALL ON \"people.kvd\", \"people.kvd#declaration\" TO secret, outsider");
  database.sql("GRANT USAGE ON SEQUENCE \"people.kvd_kvd_id_seq\" TO secret");
  struct Case {
    std::string uri;
    int code;
    const char* message;
  };
  const std::string host = database.server().folder();
  const Case cases[] = {
      {database.uri("people.kvd", "secret"), qor::err::AccessDenied, "no password supplied"},
      {database.uri("people.kvd", "nobody"), qor::err::AccessDenied, "role \"nobody\" does not exist"},
      {"postgresql://secret:wrong-password@/" + database.name() + "?host=" + host + "&file=people.kvd",
       qor::err::AccessDenied, "password authentication failed"},
      {"postgresql:///no_such_database?host=" + host + "&user=quillet&file=people.kvd", qor::err::FileNotFound,
       "database \"no_such_database\" does not exist"},
      {database.uri("nobody.kvd"), qor::err::FileNotFound, "no such file on the server"},
  };
  for (const Case& c : cases) {
    PersonFile people(c.uri);
    Open(people);
    ExpectError(c.code, c.message);
  }
}

TEST_F(ServerFaults, PasswordsComeFromLibpqsPlacesAndAreNeverShown) {
  {
    PersonFile made(database.uri("people.kvd"));
    CreateAndOpen(made);
    ADD_PERSON(made, "Adams", "C", 1, "a");
  }
  database.sql("GRANT ALL ON \"people.kvd\", \"people.kvd#declaration\" TO secret");
  const std::string host = database.server().folder();
  // In the URI: it opens, and neither its name nor a message shows the password.
  const std::string withPassword =
      "postgresql://secret:" + std::string(qor::testing::kTestPassword) + "@/" + database.name() + "?host=" + host;
  {
    PersonFile people(withPassword + "&file=people.kvd");
    Open(people);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::FileName).find(qor::testing::kTestPassword),
              std::string::npos);
    qor::FILE_CLOSE(people.file);
  }
  // libpq quotes a broken escape of a password in its message; the driver takes it out.
  const std::string broken = "postgresql://secret:" + std::string(qor::testing::kTestPassword) + "%zz@/" +
                             database.name() + "?host=" + host + "&file=people.kvd";
  for (const std::string& uri : {broken, withPassword + "&file=missing.kvd", withPassword + "&file=people.kvd&port=x",
                                 "postgresql:///" + database.name() + "?host=" + host +
                                     "&user=secret&password=" + qor::testing::kTestPassword + "&file=missing.kvd",
                                 "postgresql:///" + database.name() + "?host=" + host +
                                     "&user=secret&Password=" + qor::testing::kTestPassword + "&file=people.kvd"}) {
    PersonFile people(uri);
    Open(people);
    EXPECT_NE(qor::ERRCODE(), 0);
    EXPECT_EQ(qor::FILEERRORMSG().find(qor::testing::kTestPassword), std::string::npos) << qor::FILEERRORMSG();
    EXPECT_EQ(qor::DisplayFileName(uri).find(qor::testing::kTestPassword), std::string::npos);
    EXPECT_EQ(qor::FILE_GET_PROPERTY(people.file, qor::prop::FileName).find(qor::testing::kTestPassword),
              std::string::npos);
  }
  // From PGPASSWORD, and from a password file.
  const std::string plain = database.uri("people.kvd", "secret");
  ::setenv("PGPASSWORD", qor::testing::kTestPassword, 1);
  {
    PersonFile people(plain);
    Open(people);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  ::unsetenv("PGPASSWORD");
  TempFolder folder;
  const std::string passwords = folder.file("pgpass");
  std::ofstream(passwords) << "*:*:*:secret:" << qor::testing::kTestPassword << "\n";
  ::chmod(passwords.c_str(), 0600);
  ::setenv("PGPASSFILE", passwords.c_str(), 1);
  {
    PersonFile people(plain);
    Open(people);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  ::unsetenv("PGPASSFILE");
}

TEST_F(ServerFaults, ALockOrAStatementThatTakesTooLongEndsWithAnError) {
  PersonFile people(database.uri("people.kvd"));
  CreateAndOpen(people);
  ADD_PERSON(people, "Adams", "C", 1, "a");
  // A station whose server sets a statement timeout.
  PersonFile hurried(database.uri("people.kvd") + "&options=-c%20statement_timeout%3D300");
  qor::FILE_SEND(hurried.file, "Recover=30");
  qor::FILE_OPEN(hurried.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // Another session takes the whole table.
  const std::string conninfo = "host=" + database.server().folder() + " dbname=" + database.name() + " user=quillet";
  PGconn* outside = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(outside), CONNECTION_OK);
  PQclear(PQexec(outside, "BEGIN; LOCK TABLE \"people.kvd\" IN ACCESS EXCLUSIVE MODE"));
  // The lock is waited for as long as Recover= says.
  qor::FILE_SEND(people.file, "Recover=1");
  auto start = Clock::now();
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ExpectError(qor::err::DriverError, "lock timeout");
  EXPECT_EQ(qor::FILEERRORCODE(), "55P03");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // The statement timeout ends the statement sooner than its Recover= would.
  start = Clock::now();
  qor::FILE_SETk(hurried.byName());
  qor::FILE_NEXT(hurried.file);
  ExpectError(qor::err::DriverError, "statement timeout");
  EXPECT_EQ(qor::FILEERRORCODE(), "57014");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  PQclear(PQexec(outside, "ROLLBACK"));
  PQfinish(outside);
  // Afterwards the file reads on.
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(people.name(), "Adams");
}

int busyCalls = 0, busyPercentSeen = -1;

// A read through a filter whose statement the server runs long (here it waits for a lock
// another session holds) keeps calling the busy hook, and, told to stop, has the server
// cancel its statement: it fails as a cancelled read, and the view reads on afterwards.
// Inside a transaction only the read is undone: what was written before is committed.
// Meanwhile no share of the work is given as done (nothing counts it).
TEST_F(ServerFaults, AStatementOfAReadToldToStopIsCancelledByTheServerAndTheViewReadsOn) {
  PersonFile people(database.uri("people.kvd")), other(database.uri("other.kvd"));
  CreateAndOpen(people);
  CreateAndOpen(other);
  ADD_PERSON(people, "Adams", "Bonn", 1, "a");
  ADD_PERSON(people, "Zorn", "York", 2, "z");
  qor::FILE_SEND(people.file, "Recover=20");  // the lock would be waited for long
  qor::View view{people.file};
  qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  // Tested by the server (translate() ... LIKE on a field without an index).
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, "INSTRING('ONN',UPPER(PER:CITY),1,1) <> 0");
  const auto readsAdams = [&] {
    qor::VIEW_SETvl(view, 0);
    qor::FILE_NEXT(view);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(people.name(), "Adams");
  };
  readsAdams();
  const std::string conninfo = "host=" + database.server().folder() + " dbname=" + database.name() + " user=quillet";
  PGconn* outside = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(outside), CONNECTION_OK);
  const auto interval = qor::SetBusyInterval(std::chrono::milliseconds(0));
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
    if (inTransaction) {
      qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
      qor::FILE_SET_PROPERTY(other.file, qor::prop::Transaction, 0, "1");
      qor::LOGOUT(5);
      ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
      ADD_PERSON(other, "Kept", "Oslo", 3, "k");
    }
    PGresult* locked =
        PQexec(outside, "SET lock_timeout = '10s'; BEGIN; LOCK TABLE \"people.kvd\" IN ACCESS EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(outside);
    PQclear(locked);
    busyCalls = 0;
    busyPercentSeen = -1;
    const qor::BusyHook before = qor::SetBusyHook([] {
      busyPercentSeen = std::max(busyPercentSeen, qor::BusyPercent());
      if (++busyCalls == 3) qor::StopBusyWork();
    });
    qor::VIEW_SETvl(view, 0);
    qor::FILE_NEXT(view);
    qor::SetBusyHook(before);
    EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
    EXPECT_TRUE(qor::LastCallCancelled()) << qor::FILEERRORCODE() << ": " << qor::FILEERRORMSG();
    EXPECT_GE(busyCalls, 3) << "the hook is called while the statement runs";
    EXPECT_EQ(busyPercentSeen, -1) << "the server tells nothing of how far it got: no share is shown";
    PQclear(PQexec(outside, "ROLLBACK"));
    readsAdams();
    if (inTransaction) {
      qor::COMMIT();
      EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
      qor::FILE_SETk(other.byName());
      qor::FILE_NEXT(other.file);
      EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
      EXPECT_EQ(other.name(), "Kept");
    }
  }
  qor::SetBusyInterval(interval);
  PQfinish(outside);
}

// A trigger another program makes while the file is open may swallow what is written:
// the write fails, by a statement or by COPY, and is never reported as made.
TEST_F(ServerFaults, RowsATriggerSwallowsAfterTheOpenFailTheWrite) {
  PersonFile people(database.uri("people.kvd"));
  CreateAndOpen(people);
  // A file without a unique key: the adds of a transaction go to it by COPY.
  qor::FileDecl copied = PersonDeclaration(database.uri("copied.kvd"));
  copied.keys.erase(copied.keys.begin() + 1);
  Person record{};
  qor::File bulk(copied, &record);
  qor::FILE_CREATE(bulk);
  qor::FILE_OPEN(bulk, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  ADD_PERSON(people, "Adams", "C", 1, "a");
  ASSERT_EQ(database.sql("CREATE FUNCTION swallow() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;"
                         "CREATE TRIGGER swallow BEFORE INSERT ON \"people.kvd\" FOR EACH ROW EXECUTE FUNCTION "
                         "swallow(); CREATE TRIGGER swallow BEFORE INSERT ON \"copied.kvd\" FOR EACH ROW EXECUTE "
                         "FUNCTION swallow()"),
            "");
  EXPECT_FALSE(people.add("Baker", "C", 2, "b"));
  ExpectError(qor::err::DriverError, "the record was not stored");
  qor::LOGOUT(2, &bulk);
  for (int i = 0; i < 3; ++i) {
    std::memcpy(&record, &people.record, sizeof record);
    qor::FILE_ADDf(bulk);
  }
  qor::COMMIT();
  ExpectError(qor::err::DriverError, "the server stored 0 of the 3 records sent");
  EXPECT_EQ(database.sql("SELECT count(*) FROM \"people.kvd\""), "1\n");
  qor::FILE_CLOSE(bulk);
}

// The connection lost while a write that decides what is stored ran (a COMMIT, a write
// outside a transaction): its outcome is unknown, and is reported so (08007), never as a
// failure that left nothing behind. Lost before that, the outcome is known: nothing stored.
TEST_F(ServerFaults, AWriteWhoseAnswerIsLostIsReportedAsOfUnknownOutcome) {
  {
    PersonFile made(database.uri("people.kvd"));
    CreateAndOpen(made);
  }
  struct Case {
    const char* trigger;  // the statement whose answer is lost
    bool inTransaction;
    const char* code;
    const char* count;  // records stored afterwards
  };
  const Case cases[] = {
      {"INSERT INTO", false, qor::kOutcomeUnknown, "1"},
      {"COMMIT", true, qor::kOutcomeUnknown, "2"},
      {"INSERT INTO", true, "08006", "2"},  // lost inside the transaction: it never committed
  };
  int code = 0;
  for (const Case& c : cases) {
    qor::testing::AnswerDroppingProxy proxy(database.server().folder(), c.trigger);
    ASSERT_TRUE(proxy.ready());
    PersonFile people("postgresql:///" + database.name() + "?host=" + proxy.folder() + "&user=quillet&file=people.kvd");
    Open(people);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    if (c.inTransaction) qor::LOGOUT(2, &people.file);
    ++code;
    const bool added = people.add("Name" + std::to_string(code), "C", code, std::to_string(code));
    if (c.inTransaction && added) qor::COMMIT();
    EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError) << c.trigger;
    EXPECT_EQ(qor::FILEERRORCODE(), c.code) << c.trigger << ": " << qor::FILEERRORMSG();
    if (std::string(c.code) == qor::kOutcomeUnknown) {
      EXPECT_NE(qor::FILEERRORMSG().find("the outcome is unknown"), std::string::npos) << qor::FILEERRORMSG();
    }
    EXPECT_TRUE(proxy.dropped()) << c.trigger;
    if (c.inTransaction && !added) qor::ROLLBACK();
    qor::FILE_CLOSE(people.file);
    EXPECT_EQ(database.sql("SELECT count(*) FROM \"people.kvd\""), std::string(c.count) + "\n") << c.trigger;
  }
}

TEST(StoppedServer, BrowsingStationsGetTheErrorNotAHang) {
  std::string error;
  auto server = qor::testing::PgTestServer::Start(error);
  ASSERT_TRUE(server) << error;
  ASSERT_EQ(server->sql("postgres", "CREATE DATABASE stopping"), "");
  const std::string uri = server->uri("stopping", "people.kvd");
  PersonFile people(uri);
  CreateAndOpen(people);
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2);
  for (int i = 0; i < 200; ++i) ADD_PERSON(people, "Name" + std::to_string(i), "C", i, std::to_string(i));
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  Station browser({"browse", uri, "0"});
  ASSERT_EQ(browser.line(), "browsing");
  qor::View view(people.file);
  qor::FILE_OPEN(view);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  qor::FILE_BUFFER(view, 5, 1, 0, 60);
  qor::VIEW_SETvl(view, 0);
  qor::FILE_NEXT(view);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();

  server->stop();
  const auto start = Clock::now();
  int read = 0;
  while (qor::ERRCODE() == 0 && read++ < 100) qor::FILE_NEXT(view);  // the page kept, then the server
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_FALSE(qor::FILEERRORMSG().empty());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  const std::string said = browser.line();
  EXPECT_EQ(said.rfind("error 90 ", 0), 0u) << said;
  EXPECT_EQ(browser.wait(), 1);
  // Every call after it fails the same way, and closing works.
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  qor::FILE_CLOSE(view);
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
}

}  // namespace
