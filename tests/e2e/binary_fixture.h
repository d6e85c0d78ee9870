// The fixture of the end-to-end tests: the real quillet (and kvd) from QUILLET_BIN_DIR on a
// private virtual display in a temporary working directory, keys and clicks sent with
// xdotool, and what the windows show read back with xwd.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace quillet::e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr const char* kBrowseTitle = "Browse the Data File";
inline constexpr const char* kFileErrorTitle = "File Access Error";
// The window's size and the "Close" button's centre, in window units.
inline constexpr double kWindowUnitsWide = 358, kWindowUnitsHigh = 188;
inline constexpr double kCloseCentreX = 300 + 45 / 2.0, kCloseCentreY = 171 + 14 / 2.0;
inline constexpr double kQueryCentreX = 8 + 45 / 2.0, kQueryCentreY = 171 + 14 / 2.0;
inline constexpr const char* kValuesTitle = "Example values";

inline fs::path BinDir() {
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
    stations_.clear();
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
  void StartProgram(std::vector<std::string> options = {}, const std::string& folder = {}) {
    options.insert(options.begin(), (BinDir() / "quillet").string());
    program_.emplace(options, folder.empty() ? folder_.path().string() : folder, display_.name(), "/dev/null",
                     LeakCheckOptions());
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
  // Starts one more quillet with `options` in the same working directory: another
  // station on the same data file.
  ChildProcess& StartStation(const std::vector<std::string>& options) {
    std::vector<std::string> argv{(BinDir() / "quillet").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    stations_.push_back(
        std::make_unique<ChildProcess>(argv, folder_.path().string(), display_.name(), "/dev/null", LeakCheckOptions()));
    return *stations_.back();
  }
  // The shown windows titled `title` of process `pid`.
  std::vector<std::string> WindowsOf(pid_t pid, const std::string& title) {
    const auto output = RunTool(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^" + title + "$"},
        display_.name());
    std::vector<std::string> found;
    std::istringstream lines(output.value_or(""));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) found.push_back(line);
    return found;
  }
  // The one shown window titled `title` of process `pid`, found within `timeout`; empty
  // when there is none (or more than one).
  std::string WindowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 10s) {
    std::vector<std::string> found;
    Eventually(timeout, [&] {
      found = WindowsOf(pid, title);
      return found.size() == 1;
    });
    return found.size() == 1 ? found.front() : std::string();
  }
  // Waits until process `pid` shows no window titled `title`; false when one stays.
  bool Gone(pid_t pid, const std::string& title) {
    return Eventually(5s, [&] { return WindowsOf(pid, title).empty(); });
  }
  // Types `text` (plain ASCII) into the window, which gets the focus first.
  void Type(const std::string& window, const std::string& text) {
    ASSERT_TRUE(RunTool({"xdotool", "windowfocus", "--sync", window}, display_.name()));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "20", text}, display_.name()));
  }
  // What sqlite3 prints for `query` on the working directory's Data.kvd.
  std::string Sql(const std::string& query) {
    return RunTool({"sqlite3", folder_.file("Data.kvd"), query}, std::string()).value_or("<sqlite3 failed>");
  }
  // Waits until `query` prints `expected`; answers what it printed last.
  std::string SqlUntil(const std::string& query, const std::string& expected) {
    std::string printed;
    Eventually(5s, [&] {
      printed = Sql(query);
      return printed == expected;
    });
    return printed;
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
  std::optional<ChildProcess> program_;
  std::vector<std::unique_ptr<ChildProcess>> stations_;
  std::string suppressions_;
};

}  // namespace quillet::e2e
