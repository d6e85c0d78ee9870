// The browse list on a failing disk: whichever I/O call of a page down fails, the list
// shows either the next page, or the error with the rows it showed before (and asks the
// window to close, as after any read error); never rows that are not the file's.
#include "tests/browse/browse_fixture.h"
#include "tests/support/fault_vfs.h"

namespace quillet::testing {
namespace {

using qor::testing::FaultyDisk;

// The n-th I/O call of the page down fails, and every call after it. A page down makes
// two (a lock, a read); from the third on it succeeds.
class BrowseOnAFailingDisk : public BrowseTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    FaultyDisk::Install();  // before the data file is opened: its connection goes through it
    BrowseTest::SetUp();
  }
  void TearDown() override {
    FaultyDisk::Install().disarm();
    BrowseTest::TearDown();
  }
};

TEST_P(BrowseOnAFailingDisk, APageDownShowsTheNextPageOrTheError) {
  StartLoaded(NumberedPeople(60));
  ASSERT_EQ(Rows(), Names(1, 10));
  FaultyDisk& disk = FaultyDisk::Install();
  disk.failNth(GetParam(), true);
  browse_.CURRENTCHOICE = 10;
  browse_.ScrollByEvent(qor::event::PageDown);
  const bool fired = disk.fired();
  const long calls = disk.calls();
  disk.disarm();
  if (!fired) {
    EXPECT_EQ(Rows(), Names(11, 20));
    EXPECT_TRUE(backend_->messageBoxes().empty());
    EXPECT_GE(calls, 1);
    return;
  }
  EXPECT_EQ(Rows(), Names(1, 10));  // the rows shown before stay
  ASSERT_EQ(backend_->messageBoxes().size(), 1u);
  EXPECT_EQ(backend_->messageBoxes()[0].request.caption, "Record Retrieval Error");
  controller_.EventLoop();  // the close request the error posted ends the loop
  EXPECT_FALSE(qor::IsWindowOpen(window_));
}

INSTANTIATE_TEST_SUITE_P(FailingCall, BrowseOnAFailingDisk, ::testing::Range(1, 5));

}  // namespace
}  // namespace quillet::testing
