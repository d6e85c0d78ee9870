// Helpers of the kvd tests: temporary folders, whole files, running kvd in-process and as
// the real program, reading a data file's records.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/guard_bypass.h"
#include "tests/support/temp_folder.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"

namespace kvd {
using qor::testing::PathExists;
}

namespace kvd::testing {

using qor::testing::TempFolder;

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A console whose output and messages are kept for the test; no progress bar.
struct CapturedConsole {
  std::ostringstream out, err;
  Console console{out, err, nullptr, nullptr};
};

// Every record of a data file in last-name order, as the bytes of its record buffer.
inline std::vector<std::string> RecordsOf(const std::string& path) {
  std::vector<std::string> records;
  DataFileAccess data(path);
  if (!data.openForReading().empty() || !data.startReadingByLastName().empty()) return records;
  std::string error;
  while (data.next(error)) records.emplace_back(reinterpret_cast<const char*>(&data.record()), sizeof data.record());
  return records;
}

// The result of running the real kvd program.
struct Run {
  int exitCode = -1;
  std::string out, err;
};

// The kvd program: in QUILLET_BIN_DIR, or else beside the test program (both are built
// into the build's bin/ folder).
inline std::string KvdProgram() {
  if (const char* bin = std::getenv("QUILLET_BIN_DIR"); bin && *bin) return std::string(bin) + "/kvd";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kvd").string();
}

// Runs the kvd program with `arguments` (already quoted for the shell), its output and
// messages kept in files of `folder`.
inline Run RunKvd(const TempFolder& folder, const std::string& arguments) {
  const std::string program = KvdProgram();
  const std::string out = folder.file("run.out"), err = folder.file("run.err");
  const std::string command = "'" + program + "' " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
  const int status = std::system(command.c_str());
  Run run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// Starts the kvd program with `arguments` without waiting for it; its output is dropped and
// its messages go to `errPath`. The process's id, or -1 when it could not be started.
inline pid_t StartKvd(const std::vector<std::string>& arguments, const std::string& errPath) {
  std::vector<std::string> words{KvdProgram()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace kvd::testing
