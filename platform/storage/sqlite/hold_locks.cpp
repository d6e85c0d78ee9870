#include "platform/storage/sqlite/hold_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace qor::storage {
namespace {

// The file-wide sharing lock sits at byte 0; record n at byte n + kRecordBase, so no
// record number (they start at 1) meets it.
constexpr std::int64_t kRecordBase = 16;

}  // namespace

bool LockFileHolds::open(const std::string& dataPath) {
  close();
  const std::string path = PathFor(dataPath);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  link_ = fd_ < 0 && errno == ELOOP;
  if (link_) {
    error_ = path + " is a symbolic link; a lock file must be a file of its own";
    return false;
  }
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void LockFileHolds::close() {
  dropAll();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LockFileHolds::setLock(std::int64_t start, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  lock.l_pid = 0;
  if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
  error_ = std::strerror(errno);
  return false;
}

HoldLocks::Result LockFileHolds::take(std::int64_t id) {
  // Byte 0 is every open's sharing lock: a number outside the records' never takes a byte.
  if (id < 1 || id > std::numeric_limits<std::int64_t>::max() - kRecordBase) {
    error_ = "record " + std::to_string(id) + " has no number a record can hold";
    return Result::Failed;
  }
  if (setLock(id + kRecordBase, F_WRLCK)) return Result::Locked;
  return (errno == EAGAIN || errno == EACCES) ? Result::HeldElsewhere : Result::Failed;
}

void LockFileHolds::drop(std::int64_t id) {
  if (id >= 1 && id <= std::numeric_limits<std::int64_t>::max() - kRecordBase) setLock(id + kRecordBase, F_UNLCK);
}

// Closing the lock file drops them all (close() does).
void LockFileHolds::dropEvery() {}

bool LockFileHolds::lockFile(bool exclusive) {
  if (fd_ < 0) return false;
  return setLock(0, exclusive ? F_WRLCK : F_RDLCK);
}

}  // namespace qor::storage
