// Holds of records between stations on a file on this machine: byte-range locks on a lock
// file beside the data file ("Data.kvd-holds"), one byte per record number. The locks are
// open-file-description locks (F_OFD_SETLK): they belong to this open of the lock file, so
// two opens conflict even inside one process, and the operating system drops them when
// their holder closes the file or dies. Internal to the storage library; not thread safe
// (one per open file).
#pragma once

#include <cstdint>
#include <string>

#include "platform/storage/engine.h"

namespace qor::storage {

class LockFileHolds final : public HoldLocks {
 public:
  LockFileHolds() = default;
  ~LockFileHolds() override { close(); }

  // The lock file of the data file at `dataPath`.
  static std::string PathFor(const std::string& dataPath) { return dataPath + "-holds"; }

  // Opens (creating when needed) the lock file of `dataPath`. False when it cannot be
  // opened; error() then says why. A lock file that is a symbolic link is neither
  // followed nor created through (someone could make the driver create or lock any file
  // it may write): open then fails with isLink() set, and the data file must not be used.
  bool open(const std::string& dataPath);
  bool isLink() const { return link_; }
  void close();  // drops every lock of this station
  bool isOpen() const override { return fd_ >= 0; }
  bool lockFile(bool exclusive) override;

 protected:
  Result take(std::int64_t id) override;
  void drop(std::int64_t id) override;
  void dropEvery() override;

 private:
  bool setLock(std::int64_t start, short type);
  int fd_ = -1;
  bool link_ = false;
};

}  // namespace qor::storage
