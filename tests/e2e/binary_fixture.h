// The fixture of the end-to-end tests: the real quillet binary (and kvd) on a private
// virtual display, driven with real X input through xdotool, looked at through window
// dumps (xwd) and X's own view of the windows. Each case has its own data folder and its
// own configuration folder (XDG_CONFIG_HOME), so nothing is read from or written to the
// person's real settings.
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
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace quillet::e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr const char* kBrowseTitle = "Browse the Data File";
inline constexpr const char* kFileErrorTitle = "File Access Error";
// The browse window's title when the command line names its file (or it was chosen).
inline std::string BrowseTitleNaming(const std::string& file) { return std::string(kBrowseTitle) + " \u2014 " + file; }
// The window's size and the "Close" button's centre, in window units.
inline constexpr double kWindowUnitsWide = 358, kWindowUnitsHigh = 188;
inline constexpr double kCloseCentreX = 300 + 45 / 2.0, kCloseCentreY = 171 + 14 / 2.0;
inline constexpr double kQueryCentreX = 8 + 45 / 2.0, kQueryCentreY = 171 + 14 / 2.0;
inline constexpr const char* kValuesTitle = "Example values";
inline constexpr const char* kReadErrorTitle = "Record Retrieval Error";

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
  // The browse window opens as wide as its columns need unless a size is kept: the cases
  // point at controls in window units of the designed size, so each program they start
  // has that size kept (a case about the opening size sets keepDesignedSize_ false). The
  // designed width grows by 55 units for each button --query (1) and --edit (3) add.
  void KeepTheDesignedSize(const std::vector<std::string>& options) {
    double width = kWindowUnitsWide;
    for (const std::string& option : options) {
      if (option.starts_with("--query")) width += 55;
      if (option.starts_with("--edit")) width += 3 * 55;
    }
    fs::create_directories(config_.path() / "Quillet");
    std::ofstream(KeptSettings()) << "[browse-window]\nwindow=\"20,20," << width << ',' << kWindowUnitsHigh << "\"\n";
  }
  fs::path KeptSettings() const { return config_.path() / "Quillet" / "quillet.ini"; }
  void TearDown() override {
    program_.reset();
    stations_.clear();
    std::error_code ignored;
    if (!suppressions_.empty()) fs::remove(suppressions_, ignored);
  }

  void GenerateDataFile(int records) {
    Kvd({"generate", folder_.file("Data.kvd"), std::to_string(records), "--seed", "7"});
  }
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
    if (keepDesignedSize_) KeepTheDesignedSize(options);
    options.insert(options.begin(), (BinDir() / "quillet").string());
    program_.emplace(options, folder.empty() ? folder_.path().string() : folder, display_.name(), "/dev/null",
                     ProgramEnvironment());
  }
  // The environment of a started program: the leak check's options and a configuration
  // folder of the test's own.
  std::vector<std::pair<std::string, std::string>> ProgramEnvironment() {
    std::vector<std::pair<std::string, std::string>> environment = LeakCheckOptions();
    environment.emplace_back("XDG_CONFIG_HOME", config_.path().string());
    return environment;
  }
  // Moves the pointer off every window (a button under it is drawn highlighted).
  void MovePointerAway() { ASSERT_TRUE(RunTool({"xdotool", "mousemove", "0", "0"}, display_.name())); }
  // Clicks the window at a point given in window units (the window at its designed
  // size), with mouse button `button` (4 and 5: a wheel notch up and down).
  void ClickAt(const std::string& window, double unitsX, double unitsY, int button = 1) {
    MouseTo(window, unitsX, unitsY);
    Mouse("click", std::to_string(button));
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
  // Starts the program and waits until its browse window has drawn itself; answers the
  // window's id (empty, with a failure, when it did not appear).
  std::string StartBrowsing(std::vector<std::string> options = {}) {
    StartProgram(std::move(options));
    const std::vector<std::string> windows = WaitForWindow(display_.name(), kBrowseTitle, 10s);
    EXPECT_EQ(windows.size(), 1u) << "the browse window did not appear";
    if (windows.size() != 1) return {};
    Settled(windows.front());
    return windows.front();
  }
  // Moves the mouse to a point of the window given in window units (the window at its
  // designed size).
  void MouseTo(const std::string& window, double unitsX, double unitsY) {
    const auto geometry = GeometryOf(display_.name(), window);
    ASSERT_TRUE(geometry);
    const int x = static_cast<int>(unitsX * geometry->width / kWindowUnitsWide);
    const int y = static_cast<int>(unitsY * geometry->height / kWindowUnitsHigh);
    ASSERT_TRUE(
        RunTool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)}, display_.name()));
  }
  // An xdotool mouse command ("mousedown 1", "click 5" for a wheel notch down, ...).
  void Mouse(const std::string& action, const std::string& button) {
    ASSERT_TRUE(RunTool({"xdotool", action, button}, display_.name()));
  }
  // The pixels (RGB) of a part of the window given in window units (the window at its
  // designed size), once two pictures 200 ms apart agree; empty when none can be taken.
  std::string SettledPart(const std::string& window, double x, double y, double width, double height) {
    const auto geometry = GeometryOf(display_.name(), window);
    if (!geometry) return {};
    const double sx = geometry->width / kWindowUnitsWide, sy = geometry->height / kWindowUnitsHigh;
    const std::string crop = std::to_string(static_cast<int>(width * sx)) + "x" +
                             std::to_string(static_cast<int>(height * sy)) + "+" +
                             std::to_string(static_cast<int>(x * sx)) + "+" + std::to_string(static_cast<int>(y * sy));
    const auto take = [&] {
      return RunTool({"import", "-window", window, "-crop", crop, "-depth", "8", "rgb:-"}, display_.name())
          .value_or(std::string());
    };
    std::string last = take();
    Eventually(3s, [&] {
      std::this_thread::sleep_for(200ms);
      std::string now = take();
      const bool same = !now.empty() && now == last;
      last = std::move(now);
      return same;
    });
    return last;
  }
  // The text on the display's clipboard (xclip), empty when there is none.
  std::string Clipboard() {
    return RunTool({"xclip", "-o", "-selection", "clipboard"}, display_.name()).value_or(std::string());
  }
  // Waits for the program to end; answers its exit code (nullopt: it still runs).
  std::optional<int> ExitCode() { return program_->waitForExit(5s); }
  // Starts one more quillet with `options` in the same working directory: another
  // station on the same data file.
  ChildProcess& StartStation(const std::vector<std::string>& options) {
    std::vector<std::string> argv{(BinDir() / "quillet").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    stations_.push_back(std::make_unique<ChildProcess>(argv, folder_.path().string(), display_.name(), "/dev/null",
                                                       ProgramEnvironment()));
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
  qor::testing::TempFolder config_;
  bool keepDesignedSize_ = true;
  std::optional<ChildProcess> program_;
  std::vector<std::unique_ptr<ChildProcess>> stations_;
  std::string suppressions_;
};

}  // namespace quillet::e2e
