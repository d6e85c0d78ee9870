// Holds of records between stations: byte-range locks on a lock file beside the data
// file ("Data.kvd-holds"), one byte per record number. The locks are open-file-description
// locks (F_OFD_SETLK): they belong to this open of the lock file, so two opens conflict
// even inside one process, and the operating system drops them when their holder closes
// the file or dies. Internal to the storage library; not thread safe (one per open file).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace qor::storage {

class HoldLocks {
 public:
  HoldLocks() = default;
  HoldLocks(const HoldLocks&) = delete;
  HoldLocks& operator=(const HoldLocks&) = delete;
  ~HoldLocks() { close(); }

  // The lock file of the data file at `dataPath`.
  static std::string PathFor(const std::string& dataPath) { return dataPath + "-holds"; }

  // Opens (creating when needed) the lock file of `dataPath`. False when it cannot be
  // opened; error() then says why.
  bool open(const std::string& dataPath);
  void close();  // drops every lock of this station
  bool isOpen() const { return fd_ >= 0; }

  enum class Result { Locked, HeldElsewhere, Failed };
  // Takes record `id` for this station (again is fine).
  Result lock(std::int64_t id);
  void unlock(std::int64_t id);
  bool holds(std::int64_t id) const { return mine_.count(id) != 0; }

  // The file-wide lock of the sharing mode: shared for opens that let others in,
  // exclusive for an open that denies all others. False when another station's open
  // conflicts.
  bool lockFile(bool exclusive);

  const std::string& error() const { return error_; }

 private:
  bool setLock(std::int64_t start, short type);
  int fd_ = -1;
  std::set<std::int64_t> mine_;
  std::string error_;
};

}  // namespace qor::storage
