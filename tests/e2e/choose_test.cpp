// quillet --choose, as the desktop's menu entry runs it, in the real binary under Xvfb with
// real X input: in a folder without Data.kvd it shows the file chooser instead of "File
// Access Error"; Cancel (Esc) ends the program with exit code 0; a file chosen opens in the
// browse window, whose title names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/binary_fixture.h"

namespace quillet::e2e {
namespace {

constexpr const char* kChooserTitle = "Open a Data File";

TEST_F(QuilletBinaryTest, ChooseWithoutADataFileAsksAndCancelEndsWithExitCodeZero) {
  StartProgram({"--choose"});
  const std::vector<std::string> choosers = WaitForWindow(display_.name(), kChooserTitle, 10s);
  ASSERT_EQ(choosers.size(), 1u) << "the file chooser did not appear";
  EXPECT_TRUE(WaitForWindow(display_.name(), kFileErrorTitle, 0ms).empty());
  PressKey(choosers.front(), "Escape");
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_FALSE(fs::exists(folder_.file("Data.kvd"))) << "Cancel made a file";
}

TEST_F(QuilletBinaryTest, ChooseOpensTheFileChosenNamedInTheTitle) {
  fs::create_directory(folder_.file("files"));
  Kvd({"generate", folder_.file("files/people.kvd"), "200", "--seed", "3"});
  StartProgram({"--choose"});
  const std::vector<std::string> choosers = WaitForWindow(display_.name(), kChooserTitle, 10s);
  ASSERT_EQ(choosers.size(), 1u) << "the file chooser did not appear";
  Settled(choosers.front());
  Type(choosers.front(), folder_.file("files/people.kvd"));
  PressKey(choosers.front(), "Return");
  const std::vector<std::string> windows = WaitForWindow(display_.name(), BrowseTitleNaming("people.kvd"), 10s);
  ASSERT_EQ(windows.size(), 1u) << "the browse window named after the file did not appear";
  Settled(windows.front());
  PressKey(windows.front(), "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

}  // namespace
}  // namespace quillet::e2e
