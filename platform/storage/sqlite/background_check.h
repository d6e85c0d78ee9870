// The full integrity check of an opened file, on a thread of its own. Internal to the
// storage library.
//
// Checking a whole file before its first page is shown makes the person wait for every
// page of it: a file of 15 MB that is not in the system's cache takes hundreds of
// milliseconds to read, its first page a few. So FILE_OPEN checks what its first reads
// rely on (the header, the declaration, the schema; SQLite checks every page it reads as
// it reads it) and leaves the full check of a file of up to kCheckOnOpenBytes to a
// BackgroundCheck, which reads the file through a read-only connection of its own.
// Damage it finds reaches the file's next call (FileState::checkedSound): from then on
// every call answers the error its open would have given (46 when only key indexes are
// damaged, 90 when records are). A write waits for the check first, so that nothing is
// written to a damaged file. Closing the file stops a check still running.
//
// A file is checked once for each of its states: while one check of it runs in this
// process, or after one found it sound and no station has written it since (SQLite's
// change counter in its header is the same), another open of it starts no check of its
// own (the window's record count opens the file again, for instance). A check stopped
// because its file was closed leaves the state to be checked by the next open.
//
// SQLite's quick check reads every page but does not compare index entries with the
// records, so a sound check also counts the records both ways, in the table and as
// SQLite counts them when free to choose (through the smallest index): only a state in
// which the two agreed lets the whole file's count come from that index (CountedSound).
//
// start, verdict and stop are called on the file's thread; the check runs on its own.
#pragma once

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace qor::storage {

class BackgroundCheck {
 public:
  BackgroundCheck() = default;
  BackgroundCheck(const BackgroundCheck&) = delete;
  BackgroundCheck& operator=(const BackgroundCheck&) = delete;
  ~BackgroundCheck() { stop(); }

  // The state of a file on disk (which file, and how often it was written), by which
  // checks are kept apart.
  struct Stamp {
    std::uint64_t device = 0, inode = 0;
    std::uint32_t changeCounter = 0;
    // clang-tidy 14 takes the comparison with 0 of the defaulted <=> for a null pointer.
    auto operator<=>(const Stamp&) const = default;  // NOLINT(modernize-use-nullptr)
  };

  // Starts checking the file at `path`, in the state `stamp` (a check still running is stopped
  // first), unless it is being checked or was found sound in that state. A file kept
  // busy by another station is waited for `busyMilliseconds` at most, then left unchecked.
  void start(const std::string& path, const Stamp& stamp, int busyMilliseconds);
  // What the check found: 0 while it runs (unless `wait`, which waits for its end), when
  // it found the file sound, when it could not finish, or when no check was started;
  // otherwise 46 or 90 (CheckIntegrity), with `report` set to what it found.
  int verdict(bool wait, std::string& report);
  // Stops a running check (SQLite interrupts it) and forgets what any check found.
  void stop();

  // Whether a check in this process found the file in the state `stamp` sound, kept by a
  // rollback journal (whose every commit changes the change counter), with as many
  // entries in the index SQLite counts through as records in its table.
  static bool CountedSound(const Stamp& stamp);

 private:
  // What the check's thread and the file's thread share.
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    sqlite3* db = nullptr;  // the check's connection while it runs (for sqlite3_interrupt)
    bool stopping = false;
    bool done = false;
    int verdict = 0;
    std::string report;
  };
  static void Run(const std::shared_ptr<Shared>& shared, const std::string& path, const Stamp& stamp,
                  int busyMilliseconds);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  // What the ended check found, once the file's thread has seen it end: every call of
  // the file asks, and then needs no lock.
  bool seenEnd_ = false;
  int verdict_ = 0;
  std::string report_;
};

}  // namespace qor::storage
