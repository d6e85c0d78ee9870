// A SQLite VFS for tests that fails the n-th read, write, sync, truncate or lock, the way
// SQLite's own tests fail every I/O call of an operation in turn. Installed as the default
// VFS over the real one, so every connection the driver opens goes through it; until it is
// armed it only passes the calls on.
//
//   auto& disk = qor::testing::FaultyDisk::Install();
//   for (long n = 1;; ++n) {
//     disk.failNth(n);          // the n-th I/O call from now fails
//     RunTheOperation();
//     disk.disarm();
//     if (!disk.fired()) break; // the operation made fewer than n calls: all were tried
//     CheckTheFileIsBeforeOrAfter();
//   }
//
// With `persistent`, every call after the n-th fails too (a disk that went away);
// otherwise only the n-th (a passing fault). Only the calls of the thread that armed it
// are counted and failed: the driver's own threads (the full check of a file after its
// open) read a sound disk, so that the calls of the operation under test come in the same
// order every time. One test at a time arms it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace qor::testing {

class FaultyDisk {
 public:
  // Registers the VFS once, as the default, and returns it.
  static FaultyDisk& Install() {
    static FaultyDisk disk;
    return disk;
  }

  void failNth(long n, bool persistent = false) {
    armedBy_ = std::this_thread::get_id();
    countdown_ = n;
    persistent_ = persistent;
    fired_ = false;
    calls_ = 0;
  }
  void disarm() {
    countdown_ = 0;
    persistent_ = false;
  }
  // Whether the armed call was reached (and failed) since the last failNth.
  bool fired() const { return fired_; }
  // I/O calls counted since the last failNth.
  long calls() const { return calls_; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the real VFS's file, in the bytes right after this struct
  };

  FaultyDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "faulty";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    vfs_.pNext = nullptr;
    std::memset(&methods_, 0, sizeof methods_);
    sqlite3_vfs_register(&vfs_, 1);
  }

  static FaultyDisk& Of(sqlite3_vfs* vfs) { return *static_cast<FaultyDisk*>(vfs->pAppData); }
  static FaultyDisk& Disk() { return Install(); }
  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  // Counts a call of the arming thread; true when it is to fail.
  bool fails() {
    if (std::this_thread::get_id() != armedBy_.load()) return false;
    if (countdown_ <= 0 && !(fired_ && persistent_)) return false;
    ++calls_;
    if (fired_ && persistent_) return true;
    if (--countdown_ == 0) {
      fired_ = true;
      return true;
    }
    return false;
  }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultyDisk& disk = Of(vfs);
    auto* wrapper = reinterpret_cast<File*>(file);
    wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
    wrapper->base.pMethods = nullptr;
    if (disk.fails()) return SQLITE_CANTOPEN;
    const int rc = disk.real_->xOpen(disk.real_, name, wrapper->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    std::call_once(disk.methodsCopied_, [&] { disk.copyMethods(wrapper->real->pMethods); });
    wrapper->base.pMethods = &disk.methods_;
    return SQLITE_OK;
  }

  // Our methods: the real file's, with the counted ones failing when armed.
  void copyMethods(const sqlite3_io_methods* real) {
    methods_ = *real;
    realMethods_ = real;
    methods_.xClose = [](sqlite3_file* f) {
      const int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
      f->pMethods = nullptr;
      return rc;
    };
    methods_.xRead = [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
      return Disk().fails() ? SQLITE_IOERR_READ : Real(f)->pMethods->xRead(Real(f), out, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
      return Disk().fails() ? SQLITE_IOERR_WRITE : Real(f)->pMethods->xWrite(Real(f), in, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      return Disk().fails() ? SQLITE_IOERR_TRUNCATE : Real(f)->pMethods->xTruncate(Real(f), size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      return Disk().fails() ? SQLITE_IOERR_FSYNC : Real(f)->pMethods->xSync(Real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Real(f)->pMethods->xFileSize(Real(f), size);
    };
    methods_.xLock = [](sqlite3_file* f, int level) {
      return Disk().fails() ? SQLITE_IOERR_LOCK : Real(f)->pMethods->xLock(Real(f), level);
    };
    methods_.xUnlock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    if (real->iVersion >= 2) {
      methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
      };
      methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      };
      methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      methods_.xShmUnmap = [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); };
    }
    if (real->iVersion >= 3) {
      // Memory-mapped reads would pass by xRead: the faulty disk offers none.
      methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
      };
      methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
      };
    }
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  const sqlite3_io_methods* realMethods_ = nullptr;
  std::once_flag methodsCopied_;
  std::atomic<std::thread::id> armedBy_{};  // no thread until armed
  long countdown_ = 0;
  bool persistent_ = false;
  bool fired_ = false;
  long calls_ = 0;
};

}  // namespace qor::testing
