// What a path on this machine is to the driver (DriverFileRole, file_remove.h): a data file
// by its SQLite header, or one of the companions the SQLite engine keeps beside one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/storage/file_remove.h"
#include "platform/storage/sqlite/hold_locks.h"
#include "platform/storage/sqlite/sqlite_engine.h"

namespace qor {

using storage::kJournalSuffixes;
using storage::LockFileHolds;

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsAsDatabase(const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char header[sizeof kHeader] = {};
  struct stat info {};
  const bool database = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        ::pread(fd, header, sizeof header, 0) == sizeof header &&
                        std::memcmp(header, kHeader, sizeof header) == 0;
  ::close(fd);
  return database;
}

}  // namespace

std::string DriverFileRole(const std::string& path) {
  const std::string holds = LockFileHolds::PathFor("");
  if (EndsWith(path, holds)) return "the lock file of the data file " + path.substr(0, path.size() - holds.size());
  for (const char* journal : kJournalSuffixes) {
    if (EndsWith(path, journal)) {
      return std::string("the ") + journal + " file of the data file " +
             path.substr(0, path.size() - std::strlen(journal));
    }
  }
  return StartsAsDatabase(path) ? "a data file" : std::string();
}

}  // namespace qor
