// The fixture of the installation tests: the build folder installed once per test program
// into a temporary prefix with `cmake --install`, and commands run on it with their output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quillet::install {

namespace fs = std::filesystem;

struct CommandRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error, in order
};

// Runs `argv` (no shell reads its words) in `folder` with `environment` (NAME=VALUE each)
// added; answers its exit code and output.
CommandRun Command(const std::vector<std::string>& argv, const std::string& folder = {},
                   const std::vector<std::string>& environment = {});

// The text of a file; empty when it cannot be read.
std::string ReadFile(const fs::path& path);

class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // The prefix the build was installed into.
  static const fs::path& Prefix();
  static fs::path Share() { return Prefix() / "share"; }
  static fs::path Bin(const std::string& program) { return Prefix() / "bin" / program; }

 private:
  static std::unique_ptr<qor::testing::TempFolder> prefix_;
  static fs::path installed_;
};

}  // namespace quillet::install
