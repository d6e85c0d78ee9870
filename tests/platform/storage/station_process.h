// A station process of the tests: runs storage_station with arguments, reads its lines,
// closes its input, kills it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace storage_test {

// QUILLET_BIN_DIR wins when set; otherwise the program is looked for beside the running test's own
// executable, which /proc/self/exe links to.
inline std::string StationProgram() {
  if (const char* dir = std::getenv("QUILLET_BIN_DIR")) return std::string(dir) + "/storage_station";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "storage_station").string();
}

// Owns one child process and this side's ends of its stdin and stdout pipes, so it cannot be
// copied: two owners would close the same descriptors and wait for the same pid.
class Station {
 public:
  explicit Station(const std::vector<std::string>& arguments) {
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) return;
    const std::string program = StationProgram();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(input[0], 0);
      ::dup2(output[1], 1);
      ::close(input[1]);
      ::close(output[0]);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    in_ = input[1];
    out_ = output[0];
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;
  // The kill follows at once, so a station still finishing its work after its input closes is cut
  // short; call wait() first when its ending matters.
  ~Station() {
    closeInput();
    if (pid_ > 0 && !exited_) kill();
    if (out_ >= 0) ::close(out_);
  }

  // The next line the station prints, or "" when none comes within the time.
  std::string line(std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      // One read may bring several lines: from "committed 1\ncommitted 2\n" this call returns
      // "committed 1" and the next finds the second here, without touching the pipe.
      if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
        std::string text = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return text;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      // With a wait of 0 this returns before the pipe is read, so only lines already in buffer_
      // come out.
      if (left.count() <= 0) return {};
      pollfd ready{out_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[256];
      ssize_t got = ::read(out_, chunk, sizeof chunk);
      if (got <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  void closeInput() {
    if (in_ >= 0) ::close(in_);
    // Lets the destructor call this again after a test has.
    in_ = -1;
  }
  // Waits for the station to end; its exit code (-1 when killed).
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Keeps the destructor from signalling a pid already reaped, which the system may have reused.
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    // Reaps the process but leaves out_ open, so line() can still return what was printed before
    // the kill.
    wait();
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

}  // namespace storage_test
