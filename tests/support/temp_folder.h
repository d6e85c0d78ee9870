// Temporary folders of the tests, the fuzz targets and the test server: a fresh folder under
// the system's temporary folder, removed with everything in it when its owner is done.
// TempFolder owns one for the life of the object; MakeTempFolder and RemoveTempFolder are
// the two halves for an owner that decides at run time whether the folder outlives it (a
// server left running for the next test program). Permissions a test took away from the
// folder or from one of its entries are given back before the removal, so that it succeeds.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qor::testing {

// True when something exists at `path` (a file, a folder, ...).
inline bool PathExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found && !ignored;
}

// Makes a fresh folder `prefix-XXXXXX` (six random characters) under the system's temporary
// folder and answers its path; empty when it cannot be made (errno says why).
inline std::string MakeTempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Removes the folder `path` and everything in it, whatever the permissions a test left on
// it and on its entries; what cannot be removed is left without a word.
inline void RemoveTempFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
  }
  std::filesystem::remove_all(path, ignored);
}

// A temporary folder for the life of the object; the constructor throws
// std::filesystem::filesystem_error when it cannot be made.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "quillet-test") : path_(MakeTempFolder(prefix)) {
    if (path_.empty()) {
      throw std::filesystem::filesystem_error("cannot make a temporary folder", std::filesystem::temp_directory_path(),
                                              std::error_code(errno, std::generic_category()));
    }
  }
  ~TempFolder() { RemoveTempFolder(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of the entry `name` of the folder.
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  // The names of the entries of the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace qor::testing
