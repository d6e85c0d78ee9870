// The real quillet binary over a data file on a PostgreSQL server, named by its URI on the
// command line: the window shows what it shows of the same records on this machine, and a
// server that stops under it gives its message, not a hang.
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

// The next read that goes to the stopped server reports the error, libpq's message in
// it, in a message box; its OK ends the program.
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
  EXPECT_TRUE(program_->waitForExit(5s).has_value()) << "the program did not end after the message";
}

}  // namespace
}  // namespace quillet::e2e
