// What the end-to-end tests need to run the real program on a virtual display and act
// on it as a person would: a private Xvfb server, child processes that die with the test,
// and the X tools (xdotool, xwd) run against that display.
//
// Every child is started with PR_SET_PDEATHSIG, so a test process that crashes takes its
// Xvfb and its program with it; the destructors end them otherwise.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::e2e {

// A child process: the program under test, or a server.
class ChildProcess {
 public:
  // Starts `argv` in `workingDirectory` (empty: the test's own) with the test's
  // environment plus DISPLAY=`display` (and Qt's X11 platform) when that is not empty,
  // and the `environment` given. Standard input is /dev/null; standard output and error
  // go to `logFile` when given.
  ChildProcess(const std::vector<std::string>& argv, const std::string& workingDirectory, const std::string& display,
               const std::string& logFile = {},
               const std::vector<std::pair<std::string, std::string>>& environment = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills the process (SIGKILL) when it still runs, and reaps it.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Waits at most `timeout` for the process to end: its exit code, or -signal when a
  // signal ended it; nullopt when it still runs.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  bool running();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A private Xvfb server on a display number it picks itself (-displayfd).
class VirtualDisplay {
 public:
  VirtualDisplay(int width = 1280, int height = 800);
  // Ends the server.
  ~VirtualDisplay() = default;

  // ":N", empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::optional<ChildProcess> server_;
};

// Runs a tool on `display` and answers what it printed on standard output; nullopt
// when it could not run or exited with non-zero status.
std::optional<std::string> RunTool(const std::vector<std::string>& argv, const std::string& display);

// The X window ids whose name is exactly `title`, found within `timeout`; empty when none.
std::vector<std::string> WaitForWindow(const std::string& display, const std::string& title,
                                       std::chrono::milliseconds timeout);

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<WindowGeometry> GeometryOf(const std::string& display, const std::string& window);

// A dump of the window's contents (xwd), empty when it cannot be read: two dumps of one
// window differ when what it shows changed.
std::string WindowDump(const std::string& display, const std::string& window);

// Polls `probe` until it answers true or `timeout` passes.
template <typename Probe>
bool Eventually(std::chrono::milliseconds timeout, Probe probe) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (probe()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace quillet::e2e
