/*
 * Runs child processes by fork and exec, and X tools against a virtual display. ChildProcess and
 * RunTool share the set-up in PrepareChild and Arguments: a ChildProcess stays alive between calls
 * and keeps its decoded status once reaped, while RunTool starts a tool, collects its output and
 * reaps it in one call. VirtualDisplay holds Xvfb as a ChildProcess and reads the display's name
 * from a pipe; the window functions take such a name and parse or pass on what RunTool returns.
 */
#include "tests/e2e/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace quillet::e2e {

namespace {

// In the child, between fork and exec: die with the parent, take the given streams.
void PrepareChild(pid_t parent, const std::string& workingDirectory, const std::string& display, int out) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal covers only a parent that dies after prctl; one lost between fork and prctl
  // shows here as a changed parent pid.
  if (::getppid() != parent) ::_exit(127);  // the parent is gone already
  const int in = ::open("/dev/null", O_RDONLY);
  if (in >= 0) ::dup2(in, STDIN_FILENO);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
  if (!display.empty()) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // a test's own offscreen platform is not for its children
  }
}

// The pointers refer to the strings of `argv`, which must outlive the result; the null entry ends
// the list for execvp.
std::vector<char*> Arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Exit code 3 gives 3 and death by SIGKILL gives -9, so the sign tells the two apart.
std::optional<int> DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                           const std::string& display, const std::string& logFile,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
  // O_CLOEXEC closes this descriptor at exec; the copies dup2 makes for the standard streams do
  // not carry the flag and stay open.
  const int out = logFile.empty() ? -1 : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char*> args = Arguments(argv);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    PrepareChild(parent, workingDirectory, display, out);
    // Set after PrepareChild, so an entry given here wins over its DISPLAY and QT_QPA_PLATFORM.
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  if (out >= 0) ::close(out);
}

ChildProcess::~ChildProcess() {
  // Once a status is stored the process is reaped and its pid may belong to another, so it must
  // not be signalled.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  // Even a zero timeout probes once, which running() relies on. A process can be reaped only once,
  // hence the status is kept for later calls.
  Eventually(timeout, [this] {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) status_ = DecodeStatus(status).value_or(-1);
    return status_.has_value();
  });
  return status_;
}

bool ChildProcess::running() { return pid_ > 0 && !waitForExit(std::chrono::milliseconds(0)); }

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb writes the display number it chose to the pipe once it accepts connections.
  server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                           "-nolisten", "tcp", "-noreset"},
                  std::string(), std::string(), "/dev/null");
  ::close(fds[1]);
  // With the parent's write end closed above, the read below can see the pipe end if Xvfb exits.
  // "99" and a newline give ":99".
  std::string number;
  char c = 0;
  // The read ends at the newline, or when Xvfb exits (the pipe closes).
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  ::close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

std::optional<std::string> RunTool(const std::vector<std::string>& argv, const std::string& display) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  std::vector<char*> args = Arguments(argv);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    PrepareChild(parent, std::string(), display, fds[1]);
    // PrepareChild sent both output streams to the pipe; standard error is turned away again so
    // that messages do not mix into the answer.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string output;
  char buffer[65536];
  // Drained before waitpid: a tool that prints more than the pipe holds would otherwise block in
  // its write while this process waits for its end.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

std::vector<std::string> WaitForWindow(const std::string& display, const std::string& title,
                                       std::chrono::milliseconds timeout) {
  std::vector<std::string> found;
  Eventually(timeout, [&] {
    // The anchors keep a longer title that merely contains this one from matching. A failed run
    // counts as nothing found yet and is repeated until the timeout.
    const auto output = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, display);
    std::istringstream lines(output.value_or(""));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) found.push_back(line);
    return !found.empty();
  });
  return found;
}

std::optional<WindowGeometry> GeometryOf(const std::string& display, const std::string& window) {
  const auto output = RunTool({"xdotool", "getwindowgeometry", "--shell", window}, display);
  if (!output) return std::nullopt;
  WindowGeometry g;
  std::istringstream lines(*output);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") g.x = value;
    else if (key == "Y") g.y = value;
    else if (key == "WIDTH") g.width = value;
    else if (key == "HEIGHT") g.height = value;
  }
  // A size missing from the output stays 0, so incomplete output is refused as well.
  if (g.width <= 0 || g.height <= 0) return std::nullopt;
  return g;
}

std::string WindowDump(const std::string& display, const std::string& window) {
  return RunTool({"xwd", "-silent", "-id", window}, display).value_or(std::string());
}

}  // namespace quillet::e2e
