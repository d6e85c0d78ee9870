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

  void GenerateDataFile(int records) {
    ChildProcess kvd({(BinDir() / "kvd").string(), "generate", folder_.file("Data.kvd"),
                      std::to_string(records), "--seed", "7"},
                     folder_.path().string(), std::string(), "/dev/null");
    ASSERT_EQ(kvd.waitForExit(15s), 0) << "kvd generate failed";
  }
  // Starts quillet with `options` (none: the program with no arguments) as program_.
  void StartProgram(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{(BinDir() / "quillet").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    program_.emplace(argv, folder_.path().string(), display_.name(), "/dev/null", LeakCheckOptions());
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
  // The one shown window titled `title` of process `pid`, found within `timeout`; empty
  // when there is none (or more than one).
  std::string WindowOf(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 10s) {
    std::string found;
    Eventually(timeout, [&] {
      const auto output = RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                                   "^" + title + "$"},
                                  display_.name());
      const std::string lines = output.value_or("");
      const auto newline = lines.find('\n');
      found = newline == std::string::npos || lines.find('\n', newline + 1) != std::string::npos
                  ? std::string()
                  : lines.substr(0, newline);
      return !found.empty();
    });
    return found;
  }
  // Waits until process `pid` shows no window titled `title`; false when one stays.
  bool Gone(pid_t pid, const std::string& title) {
    return Eventually(5s, [&] {
      const auto output = RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid),
                                   "--name", "^" + title + "$"},
                                  display_.name());
      return output.value_or("").empty();
    });
  }
  // Types `text` (plain ASCII) into the window, which gets the focus first.
  void Type(const std::string& window, const std::string& text) {
    ASSERT_TRUE(RunTool({"xdotool", "windowfocus", "--sync", window}, display_.name()));
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "20", text}, display_.name()));
  }
  // What sqlite3 prints for `query` on the working directory's Data.kvd.
  std::string Query(const std::string& query) {
    return RunTool({"sqlite3", folder_.file("Data.kvd"), query}, std::string()).value_or("<sqlite3 failed>");
  }
  // Waits until `query` prints `expected`; answers what it printed last.
  std::string QueryUntil(const std::string& query, const std::string& expected) {
    std::string printed;
    Eventually(5s, [&] {
      printed = Query(query);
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
  // Clicks the browse window's "Close" button.
  void ClickClose(const std::string& window) {
    const auto geometry = GeometryOf(display_.name(), window);
    ASSERT_TRUE(geometry);
    const int x = static_cast<int>(kCloseCentreX * geometry->width / kWindowUnitsWide);
    const int y = static_cast<int>(kCloseCentreY * geometry->height / kWindowUnitsHigh);
    ASSERT_TRUE(RunTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
                        display_.name()));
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
