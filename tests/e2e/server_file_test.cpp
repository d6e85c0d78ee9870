// The real quillet binary over a data file on a PostgreSQL server, named by its URI on the
// command line: the window shows what it shows of the same records on this machine, and a
// server that stops under it gives its message, not a hang; a wrong password gets the
// server's reason.
#include "tests/e2e/binary_fixture.h"
#include "tests/support/pg_server.h"

namespace quillet::e2e {
namespace {

// It takes Page Down, and ends with exit code 0 on "Close".
TEST_F(QuilletBinaryTest, AFileOnAServerBrowsesAsTheSameFileOnThisMachine) {
  qor::testing::TestDatabase database;
  ASSERT_TRUE(database.ready());
  const std::string uri = database.uri("Data.kvd");
  GenerateDataFile(3000);
  Kvd({"generate", uri, "3000", "--seed", "7"});

  std::string local;
  StartProgram({"Data.kvd"});
  {
    const std::vector<std::string> windows = WaitForWindow(display_.name(), BrowseTitleNaming("Data.kvd"), 10s);
    ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
    MovePointerAway();
    local = Settled(windows.front());
    ClickAt(windows.front(), kCloseCentreX, kCloseCentreY);
    EXPECT_EQ(program_->waitForExit(5s), 0);
  }
  StartProgram({uri});
  const std::vector<std::string> windows = WaitForWindow(display_.name(), BrowseTitleNaming("Data.kvd"), 10s);
  ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear over " << uri;
  const std::string window = windows.front();
  MovePointerAway();  // the last click hovers over Close no more
  const std::string first = Settled(window);
  EXPECT_TRUE(first == local) << "the server's file does not show as the same records on this machine";
  PressKey(window, "Next");
  EXPECT_NE(ChangedFrom(window, first), first) << "Page Down changed nothing";
  ClickAt(window, kCloseCentreX, kCloseCentreY);
  EXPECT_EQ(program_->waitForExit(5s), 0);
}

// A login the server refuses gets one message, with the server's reason (never the
// password), and OK ends the program with exit code 1.
TEST_F(QuilletBinaryTest, AWrongPasswordShowsTheServersReasonInOneMessage) {
  qor::testing::TestDatabase database;
  ASSERT_TRUE(database.ready());
  Kvd({"generate", database.uri("Data.kvd"), "100"});
  const std::string uri = "postgresql://secret:wrong-password@/" + database.name() +
                          "?host=" + database.server().folder() + "&file=Data.kvd";
  StartProgram({uri});
  const std::vector<std::string> boxes = WaitForWindow(display_.name(), kFileErrorTitle, 15s);
  ASSERT_EQ(boxes.size(), 1u) << "the File Access Error message did not appear";
  Settled(boxes.front());
  PressKey(boxes.front(), "ctrl+c");
  std::string copied;
  Eventually(3s, [&] { return (copied = Clipboard()).find("could not be opened") != std::string::npos; });
  EXPECT_NE(copied.find("password authentication failed"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("wrong-password"), std::string::npos) << "the password is shown";
  PressKey(boxes.front(), "Return");
  EXPECT_EQ(program_->waitForExit(5s), 1);
}

// The next read that goes to the stopped server reports the error, libpq's message in
// it, in a message box; its OK ends the program with exit code 1.
TEST_F(QuilletBinaryTest, AServerThatStopsUnderTheWindowGivesItsErrorNotAHang) {
  std::string error;
  auto server = qor::testing::PgTestServer::Start(error);
  ASSERT_TRUE(server) << error;
  ASSERT_EQ(server->sql("postgres", "CREATE DATABASE people"), "");
  const std::string uri = server->uri("people", "Data.kvd");
  Kvd({"generate", uri, "3000", "--seed", "7"});
  StartProgram({uri});
  const std::vector<std::string> windows = WaitForWindow(display_.name(), BrowseTitleNaming("Data.kvd"), 10s);
  ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
  Settled(windows.front());
  server->stop();
  PressKey(windows.front(), "End");  // the last page is not among the rows read so far
  const std::vector<std::string> boxes = WaitForWindow(display_.name(), kReadErrorTitle, 10s);
  ASSERT_EQ(boxes.size(), 1u) << "no message about the stopped server appeared";
  Settled(boxes.front());
  PressKey(boxes.front(), "Return");
  EXPECT_EQ(program_->waitForExit(5s), 1) << "a run that ends because of an error ends with exit code 1";
}

}  // namespace
}  // namespace quillet::e2e
