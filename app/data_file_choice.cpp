/*
 * Settles which data file a run opens and keeps the recent files in the user settings, one entry
 * per file, named "1", "2" and so on. SettleDataFile fills the chooser from that list, puts the
 * chosen name into the program options and remembers it. The command for dropped files comes last,
 * because it is built from the settled options.
 */
#include "app/data_file_choice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/data_file.h"
#include "platform/storage/file_name.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"

namespace quillet {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecentSection = "Recent files";

std::string RecentName(std::size_t n) { return std::to_string(n + 1); }

}  // namespace

std::vector<std::string> RecentDataFiles() {
  std::vector<std::string> files;
  for (std::size_t n = 0; n < kRecentFiles; ++n) {
    std::string file = qor::GetUserSetting(kRecentSection, RecentName(n));
    // An empty entry is skipped and does not end the list, so a gap in the numbers hides no later
    // file.
    if (!file.empty()) files.push_back(std::move(file));
  }
  return files;
}

void RememberDataFile(const std::string& path) {
  std::error_code failed;
  const fs::path absolute = fs::absolute(path, failed);
  // Normalising gives "a/../b.kvd" and "b.kvd" one spelling, so that the erase below finds an
  // earlier entry of the same file. If no absolute path can be had, the path is kept as given.
  const std::string file = (failed ? fs::path(path) : absolute).lexically_normal().string();
  std::vector<std::string> files = RecentDataFiles();
  std::erase(files, file);
  files.insert(files.begin(), file);
  if (files.size() > kRecentFiles) files.resize(kRecentFiles);
  // Cleared before writing, since the new list may be shorter than the old numbers reach: with A
  // in "1" and C in "3", remembering C writes C and A to "1" and "2", and "3" would still hold C.
  qor::ForgetUserSettings(kRecentSection);
  for (std::size_t n = 0; n < files.size(); ++n) qor::PutUserSetting(kRecentSection, RecentName(n), files[n]);
}

bool SettleDataFile() {
  ProgramOptions options = CurrentProgramOptions();
  std::error_code ignored;
  if (options.choose && options.dataFile.empty() && !fs::exists(kDataFileName, ignored)) {
    const std::vector<std::string> recent = RecentDataFiles();
    qor::FileChoice choice;
    choice.title = "Open a Data File";
    choice.filterName = "Quillet data files";
    choice.extension = kDataFileExtension;
    if (!recent.empty()) choice.folder = fs::path(recent.front()).parent_path().string();
    choice.recent = recent;
    options.dataFile = qor::ChooseFile(choice);
    // Cancelling leaves the program options and the recent files as they were.
    if (options.dataFile.empty()) return false;
    UseProgramOptions(options);
  }
  // Covers a name from the command line as well as a chosen one; a run on the default file has an
  // empty name here and is not remembered.
  if (!options.dataFile.empty() && !qor::IsServerFileName(options.dataFile)) RememberDataFile(options.dataFile);

  qor::FileDrop drop;
  drop.extension = kDataFileExtension;
  drop.command = {std::string()};  // this program itself
  for (std::string& argument : WindowArguments(options)) drop.command.push_back(std::move(argument));
  qor::OpenDroppedFilesWith(drop);
  return true;
}

}  // namespace quillet
