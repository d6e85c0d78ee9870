// The real quillet binary on a virtual display, driven with real X input (xdotool): the
// browse window appears over a generated Data.kvd, takes Page Down and a letter key and
// ends with exit code 0 on "Close"; without Data.kvd the "File Access Error" message
// box appears, its OK ends the program with exit code 1 (a failure), and no file is made;
// with --query an example for the last name makes the window show only those names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kBrowseTitle = "Browse the Data File";
constexpr const char* kFileErrorTitle = "File Access Error";
// The window's size and the "Close" button's centre, in window units.
constexpr double kWindowUnitsWide = 358, kWindowUnitsHigh = 188;
constexpr double kCloseCentreX = 300 + 45 / 2.0, kCloseCentreY = 171 + 14 / 2.0;
constexpr double kQueryCentreX = 8 + 45 / 2.0, kQueryCentreY = 171 + 14 / 2.0;
constexpr const char* kValuesTitle = "Example values";

fs::path BinDir() {
  const char* dir = std::getenv("QUILLET_BIN_DIR");
  return dir ? fs::path(dir) : fs::path();
}

class QuilletBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinDir().empty() || !fs::exists(BinDir() / "quillet")) GTEST_SKIP() << "QUILLET_BIN_DIR has no quillet";
    ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    program_.reset();
    std::error_code ignored;
    if (!suppressions_.empty()) fs::remove(suppressions_, ignored);
  }

  void GenerateDataFile(int records) { Kvd({"generate", folder_.file("Data.kvd"), std::to_string(records), "--seed", "7"}); }
  // Runs kvd with `arguments` in the test's folder; answers what it printed.
  std::string Kvd(std::vector<std::string> arguments) {
    const std::string log = folder_.file("kvd.log");
    arguments.insert(arguments.begin(), (BinDir() / "kvd").string());
    ChildProcess kvd(arguments, folder_.path().string(), std::string(), log);
    EXPECT_EQ(kvd.waitForExit(15s), 0) << "kvd " << arguments[1] << " failed";
    std::ifstream in(log);
    std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log);
    return printed;
  }
  // The program in `folder` (default: the data file's); its settings go to a
  // configuration folder of the test's own, never the real one.
  void StartProgram(std::vector<std::string> options = {}, const std::string& folder = {}) {
    options.insert(options.begin(), (BinDir() / "quillet").string());
    std::vector<std::pair<std::string, std::string>> environment = LeakCheckOptions();
    environment.emplace_back("XDG_CONFIG_HOME", config_.path().string());
    program_.emplace(options, folder.empty() ? folder_.path().string() : folder, display_.name(), "/dev/null",
                     environment);
  }
  // Clicks the window at a point given in window units.
  void ClickAt(const std::string& window, double unitsX, double unitsY) {
    const auto geometry = GeometryOf(display_.name(), window);
    ASSERT_TRUE(geometry);
    const int x = static_cast<int>(unitsX * geometry->width / kWindowUnitsWide);
    const int y = static_cast<int>(unitsY * geometry->height / kWindowUnitsHigh);
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
                        display_.name()));
  }
  // Presses Query, types `example` into the Example values window (its focus is on the
  // last name's example) and presses Enter; answers the browse window's settled picture.
  std::string QueryFor(const std::string& window, const std::string& example) {
    ClickAt(window, kQueryCentreX, kQueryCentreY);
    const std::vector<std::string> values = WaitForWindow(display_.name(), kValuesTitle, 10s);
    EXPECT_EQ(values.size(), 1u) << "the Example values window did not appear";
    if (values.size() != 1) return {};
    Settled(values.front());
    EXPECT_TRUE(RunTool({"xdotool", "windowfocus", "--sync", values.front()}, display_.name()));
    if (!example.empty()) {
      EXPECT_TRUE(RunTool({"xdotool", "type", "--delay", "20", example}, display_.name()));
    }
    EXPECT_TRUE(RunTool({"xdotool", "key", "--clearmodifiers", "Return"}, display_.name()));
    EXPECT_TRUE(Eventually(5s, [&] { return WaitForWindow(display_.name(), kValuesTitle, 0ms).empty(); }))
        << "the Example values window stayed open";
    return Settled(window);
  }
  // A sanitizer build of the program checks for leaks at its end; Qt's D-Bus library
  // keeps a buffer to the end of the process, which is not the program's.
  std::vector<std::pair<std::string, std::string>> LeakCheckOptions() {
    suppressions_ = folder_.path().string() + ".lsan";
    std::ofstream(suppressions_) << "leak:libdbus-1.so\n";
    const char* given = std::getenv("LSAN_OPTIONS");
    std::string options = given ? std::string(given) + ":" : std::string();
    return {{"LSAN_OPTIONS", options + "suppressions=" + suppressions_}};
  }
  // A key pressed and released through XTEST, on the window that has the focus.
  void PressKey(const std::string& window, const std::string& key) {
    ASSERT_TRUE(RunTool({"xdotool", "windowfocus", "--sync", window}, display_.name()));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--clearmodifiers", key}, display_.name()));
  }
  // Waits until the window shows something other than `before`; answers the new dump.
  std::string ChangedFrom(const std::string& window, const std::string& before) {
    std::string now;
    Eventually(3s, [&] {
      now = WindowDump(display_.name(), window);
      return !now.empty() && now != before;
    });
    return now;
  }
  // The window's dump once two dumps 200 ms apart agree (the program has drawn).
  std::string Settled(const std::string& window) {
    std::string last = WindowDump(display_.name(), window);
    Eventually(3s, [&] {
      std::this_thread::sleep_for(200ms);
      std::string now = WindowDump(display_.name(), window);
      const bool same = now == last;
      last = std::move(now);
      return same;
    });
    return last;
  }

  VirtualDisplay display_;
  qor::testing::TempFolder folder_;
  qor::testing::TempFolder config_;
  std::optional<ChildProcess> program_;
  std::string suppressions_;
};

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

  std::string before, queried, reference;
  StartProgram({"--query"});
  {
    const std::vector<std::string> windows = WaitForWindow(display_.name(), kBrowseTitle, 10s);
    ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
    before = Settled(windows.front());
    queried = QueryFor(windows.front(), "walker");
    ClickAt(windows.front(), kCloseCentreX, kCloseCentreY);
    EXPECT_EQ(program_->waitForExit(5s), 0);
  }
  StartProgram({"--query"}, only);
  {
    const std::vector<std::string> windows = WaitForWindow(display_.name(), kBrowseTitle, 10s);
    ASSERT_EQ(windows.size(), 1u) << "the browse window did not appear";
    Settled(windows.front());
    reference = QueryFor(windows.front(), "");
    ClickAt(windows.front(), kCloseCentreX, kCloseCentreY);
    EXPECT_EQ(program_->waitForExit(5s), 0);
  }
  EXPECT_FALSE(queried.empty());
  EXPECT_NE(queried, before) << "the query changed nothing";
  EXPECT_TRUE(queried == reference) << "the window does not show only the " << std::stoi(matching) << " records of "
                                    << name;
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
