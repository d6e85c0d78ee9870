// The real quillet binary on a virtual display, driven with real X input (xdotool): the
// browse window appears over a generated Data.kvd, takes Page Down and a letter key and
// ends with exit code 0 on "Close"; without Data.kvd the "File Access Error" message
// box appears, its OK ends the program with exit code 1 (a failure), and no file is made;
// with --query an example for the last name makes the window show only those names; a
// file that is no data file, a folder or an unreadable file gets one message that says so.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

  ClickAt(window, kCloseCentreX, kCloseCentreY);
  EXPECT_EQ(program_->waitForExit(5s), 0);
}

// The window after the query is compared with the window of the same program over a file
// that holds only the matching records (made by kvd from the first), after an empty
// query: the same picture means the same names.
TEST_F(QuilletBinaryTest, WithQueryAnExampleForTheLastNameShowsOnlyThoseNames) {
  GenerateDataFile(3000);
  const std::string name = "Walker";
  const std::string matching = Kvd({"count", folder_.file("Data.kvd"), "--example", "LNAME=" + name});
  ASSERT_GT(std::stoi(matching), 0) << "the generated file has no " << name;
  const std::string only = folder_.file("only");
  fs::create_directory(only);
  Kvd({"export", folder_.file("Data.kvd"), folder_.file("only.csv"), "--example", "LNAME=" + name});
  Kvd({"import", only + "/Data.kvd", folder_.file("only.csv")});

  // The list's rows are compared: the status line names the query and the file's count.
  constexpr double kRowsX = 10, kRowsY = 32, kRowsWidth = 320, kRowsHeight = 120;
  std::string before, queried, queriedRows, referenceRows;
  StartProgram({"--query"});
  {
    const std::vector<std::string> windows = WaitForWindow(display_.name(), kBrowseTitle, 10s);
    ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
    before = Settled(windows.front());
    queried = QueryFor(windows.front(), "walker");
    queriedRows = SettledPart(windows.front(), kRowsX, kRowsY, kRowsWidth, kRowsHeight);
    ClickAt(windows.front(), kCloseCentreX, kCloseCentreY);
    EXPECT_EQ(program_->waitForExit(5s), 0);
  }
  StartProgram({"--query"}, only);
  {
    const std::vector<std::string> windows = WaitForWindow(display_.name(), kBrowseTitle, 10s);
    ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
    Settled(windows.front());
    QueryFor(windows.front(), "");
    referenceRows = SettledPart(windows.front(), kRowsX, kRowsY, kRowsWidth, kRowsHeight);
    ClickAt(windows.front(), kCloseCentreX, kCloseCentreY);
    EXPECT_EQ(program_->waitForExit(5s), 0);
  }
  EXPECT_FALSE(queried.empty());
  EXPECT_NE(queried, before) << "the query changed nothing";
  EXPECT_FALSE(queriedRows.empty());
  EXPECT_TRUE(queriedRows == referenceRows)
      << "the window does not show only the " << std::stoi(matching) << " records of " << name;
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

// A file that cannot be opened gets one message in the person's words, with its full path
// (read back from the message box with Ctrl+C, as a person copies it), and OK ends the
// program with exit code 1.
TEST_F(QuilletBinaryTest, AFileThatCannotBeOpenedSaysWhatIsWrongWithItAndEndsWithExitCodeOne) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string error;
  };
  const Case cases[] = {
      {"text", [](const std::string& path) { std::ofstream(path) << "LNAME,FNAME\nAdams,Ann\n"; },
       "people.txt is not a Quillet data file (26)"},
      {"folder", [](const std::string& path) { fs::create_directory(path); },
       "people.txt is a folder, not a Quillet data file (14)"},
      {"unreadable",
       [this](const std::string& path) {
         Kvd({"generate", path, "10"});
         fs::permissions(path, fs::perms::none);
       },
       "people.txt cannot be read: permission denied (13)"},
  };
  const std::string path = folder_.file("people.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(path);
    StartProgram({"people.txt"});
    const std::vector<std::string> boxes = WaitForWindow(display_.name(), kFileErrorTitle, 10s);
    ASSERT_EQ(boxes.size(), 1u) << "the File Access Error message did not appear";
    EXPECT_TRUE(WaitForWindow(display_.name(), kBrowseTitle, 0ms).empty()) << "the browse window was shown";
    Settled(boxes.front());
    PressKey(boxes.front(), "ctrl+c");
    std::string copied;
    Eventually(3s, [&] { return (copied = Clipboard()).find("could not be opened") != std::string::npos; });
    EXPECT_NE(copied.find("File (" + path + ") could not be opened.  Error: " + c.error + "."), std::string::npos)
        << copied;
    PressKey(boxes.front(), "Return");
    EXPECT_EQ(program_->waitForExit(5s), 1);
    fs::remove_all(path);
  }
}

}  // namespace
}  // namespace quillet::e2e
