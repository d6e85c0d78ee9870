// Shared set-up of the record-access tests: the headless base (a fresh backend whose
// message boxes are recorded, an error manager with the built-in table) around a temporary
// folder, and other stations run as separate processes (files_station).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "errors/error_manager.h"
#include "files/file_manager.h"
#include "platform/core/error_state.h"
#include "platform/storage/file_services.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/headless_backend.h"
#include "tests/files/test_files.h"
#include "tests/support/headless_errors_test.h"
#include "tests/support/temp_folder.h"

namespace files_test {

using qor::testing::TempFolder;

// Another station: files_station run as a child process. Commands that keep something
// print "ready" once they have it and keep it until Release.
class Station {
 public:
  explicit Station(std::vector<std::string> arguments) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    const std::string program = StationProgram();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      ::close(toChild[0]);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      ::close(fromChild[1]);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
  }
  ~Station() {
    Release();
    Wait();
    if (output_ >= 0) ::close(output_);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // True once the station printed "ready" (false when it ended without).
  bool WaitReady() {
    std::string line;
    char c;
    while (::read(output_, &c, 1) == 1) {
      if (c == '\n') return line == "ready";
      line += c;
    }
    return false;
  }
  // Lets the station give up what it keeps and end.
  void Release() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // The station's exit code (-1 when it did not end normally).
  int Wait() {
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return exit_;
  }

 private:
  static std::string StationProgram() {
    // Beside the test program, where the build puts every program.
    const char* bin = std::getenv("QUILLET_BIN_DIR");
    if (bin != nullptr) return std::string(bin) + "/files_station";
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "files_station").string();
  }
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
  int exit_ = -1;
};

// A fresh headless backend, an error manager with the built-in table and a temporary
// folder.
class FilesTest : public quillet::HeadlessErrorsTest {
 protected:
  using HeadlessErrorsTest::HeadlessErrorsTest;
  // Answers the next message boxes, in order (qor::button codes).
  void Answer(std::initializer_list<int> buttons) {
    for (int button : buttons) backend_->answerMessageBox(button);
  }

  TempFolder dir_;
};

// Sets a file manager up over a declared file with the keys declared in file order;
// `autoNumbered[k]` is the auto-numbered component of key k + 1 (0 none).
template <typename Record>
void SetUpManager(quillet::FileManager& manager, DeclaredFile<Record>& declared, quillet::ErrorManager& errors,
                  std::vector<std::uint8_t> autoNumbered = {}) {
  manager.Setup(declared.file, errors);
  manager.BUFFER = quillet::RecordBufferRef{&declared.record, &declared.file.layout(), sizeof(Record)};
  for (int k = 1; k <= declared.file.keyCount(); ++k) {
    const std::uint8_t component = static_cast<std::size_t>(k) <= autoNumbered.size() ? autoNumbered[k - 1] : 0;
    manager.DeclareKey(declared.key(k), component, declared.file.key(k).declaration().label);
  }
}

// Creates an empty file for a declaration (closed afterwards).
inline void CreateFile(qor::File& file) {
  qor::FILE_CREATE(file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
}

}  // namespace files_test
