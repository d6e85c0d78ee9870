/*
 * Runs outside programs with their output captured, and through that installs the build into a
 * temporary prefix that the tests then inspect. Command forks, ties the child to a pipe, reads the
 * pipe dry and only then collects the exit status. InstalledTree keeps the folder and the prefix
 * path in statics, so SetUpTestSuite has to run before Prefix gives a usable path.
 */
#include "tests/packaging/install_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace quillet::install {

CommandRun Command(const std::vector<std::string>& argv, const std::string& folder,
                   const std::vector<std::string>& environment) {
  CommandRun run;
  int pipeEnds[2];
  if (argv.empty() || ::pipe(pipeEnds) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], 1);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    const int none = ::open("/dev/null", O_RDONLY);
    if (none >= 0) ::dup2(none, 0);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    // putenv keeps the pointer instead of copying, which holds here because the strings live in
    // the child's memory until exec replaces it.
    for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  // Read to the end before waiting: a child that fills the pipe blocks until someone reads, so
  // waiting first could hang both.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  // A child ended by a signal, or a failed fork, leaves exitCode at -1; 127 also stands for a
  // folder or program that could not be entered or started.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<qor::testing::TempFolder> InstalledTree::prefix_;
fs::path InstalledTree::installed_;

void InstalledTree::SetUpTestSuite() {
  if (prefix_) return;
  prefix_ = std::make_unique<qor::testing::TempFolder>();
  installed_ = prefix_->path() / "prefix";
  const CommandRun install = Command({QUILLET_CMAKE, "--install", QUILLET_BUILD_DIR, "--prefix", installed_.string()});
  ASSERT_EQ(install.exitCode, 0) << install.output;
}

void InstalledTree::TearDownTestSuite() { prefix_.reset(); }

const fs::path& InstalledTree::Prefix() { return installed_; }

}  // namespace quillet::install
