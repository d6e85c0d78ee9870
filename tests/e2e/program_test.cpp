// The real quillet binary on a virtual display, driven with real X input (xdotool): the
// browse window appears over a generated Data.kvd, takes Page Down and a letter key and
// ends with exit code 0 on "Close"; without Data.kvd the "File Access Error" message
// box appears, its OK ends the program with exit code 1 (a failure), and no file is made.
#include "tests/e2e/binary_fixture.h"

namespace quillet::e2e {
namespace {

TEST_F(QuilletBinaryTest, BrowseWindowTakesKeysAndCloseEndsWithExitCodeZero) {
  GenerateDataFile(3000);
  StartProgram();
  const std::vector<std::string> windows = WaitForWindow(display_.name(), kBrowseTitle, 10s);
  ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
  const std::string window = windows.front();

  const std::string first = Settled(window);
  PressKey(window, "Next");
  const std::string afterPageDown = ChangedFrom(window, first);
  EXPECT_NE(afterPageDown, first) << "Page Down changed nothing";
  PressKey(window, "s");
  EXPECT_NE(ChangedFrom(window, afterPageDown), afterPageDown) << "the letter key changed nothing";
  EXPECT_TRUE(program_->running());

  ClickClose(window);
  EXPECT_EQ(program_->waitForExit(5s), 0);
}

TEST_F(QuilletBinaryTest, MissingDataFileShowsFileAccessErrorAndOkEndsWithExitCodeOne) {
  StartProgram();
  const std::vector<std::string> boxes = WaitForWindow(display_.name(), kFileErrorTitle, 10s);
  ASSERT_EQ(boxes.size(), 1u) << "the File Access Error message did not appear";
  EXPECT_TRUE(WaitForWindow(display_.name(), kBrowseTitle, 0ms).empty()) << "the browse window was shown";
  Settled(boxes.front());
  PressKey(boxes.front(), "Return");
  EXPECT_EQ(program_->waitForExit(5s), 1) << "a run that ends because of an error ends with exit code 1";
  EXPECT_TRUE(fs::is_empty(folder_.path())) << "the program left a file in its working directory";
}

}  // namespace
}  // namespace quillet::e2e
