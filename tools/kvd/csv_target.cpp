#include "tools/kvd/csv_target.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/storage/file_remove.h"

namespace kvd {

namespace {

// The temporary names of an export to `path`: the name with this mark and the writer's
// process id.
constexpr std::string_view kTemporaryMark = ".kvd-tmp-";

// Removes what exports to `path` that were killed left behind: temporary files whose
// writer is gone. A writer holds its file locked while it writes, and its process id is
// in the name; a file is removed only when that process is gone and the lock is free.
void RemoveAbandoned(const std::string& path) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
    const std::string file = entry.path().string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::lstat(file.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      ::unlink(file.c_str());
    }
    ::close(fd);
  }
}

}  // namespace

CsvTarget::CsvTarget(std::string path)
    : path_(std::move(path)), temporary_(path_ + std::string(kTemporaryMark) + std::to_string(::getpid())) {}

std::string CsvTarget::open() {
  RemoveAbandoned(path_);
  ::unlink(temporary_.c_str());
  // Made afresh (never a file or link planted under the temporary name), and locked
  // while it is written (RemoveAbandoned).
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    std::string error = path_ + ": cannot write: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(temporary_.c_str());
    return error;
  }
  return {};
}

std::string CsvTarget::keep() {
  int failure = 0;
  if (std::fflush(stream_) != 0 || ::fsync(::fileno(stream_)) != 0) failure = errno;
  if (std::fclose(stream_) != 0 && failure == 0) failure = errno;
  stream_ = nullptr;
  if (failure == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary_.c_str());
    return path_ + ": cannot write: " + std::strerror(failure);
  }
  return {};
}

void CsvTarget::abandon() {
  if (!stream_) return;
  std::fclose(stream_);
  stream_ = nullptr;
  ::unlink(temporary_.c_str());
}

std::string CheckOutput(const std::string& data, const std::string& csv) {
  struct stat output {};
  const bool exists = ::stat(csv.c_str(), &output) == 0;
  if (exists && S_ISREG(output.st_mode)) {
    struct stat source {};
    if (::stat(data.c_str(), &source) == 0 && source.st_dev == output.st_dev && source.st_ino == output.st_ino) {
      return csv + ": is the data file itself; nothing was written";
    }
  }
  if (const std::string role = qor::DriverFileRole(csv); !role.empty())
    return csv + ": is " + role + "; nothing was written";
  if (!exists) return {};
  if (!S_ISREG(output.st_mode))
    return csv + ": exists and is not a regular file; nothing was written (- writes to standard output)";
  return {};
}

}  // namespace kvd
