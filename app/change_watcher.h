// ChangeWatcher: notices, on a thread of its own, when another station commits a change
// of the data file, so that an open window can show the file as it is without a key press.
//
// Start opens a second read-only handle of the data file (the data file's declaration,
// under the name given; every other station may read and write meanwhile) and asks it,
// every kInterval, for the file's data version (qor::prop::DataVersion: on a file on this
// machine SQLite's data_version, on a server the notifications of the driver's change
// trigger). The question is cheap: it reads no record. When the version moved, Changes()
// counts up and `event` is posted to runtime thread `thread`'s target window, once per
// change seen; once also when the handle has opened, for a change made before it did. The window compares Changes()
// with the count it last showed; a change it was too busy to show (an event taken by an edit's loop) is still told by
// Changes().
//
// The handle also counts this station's own writes through the window's handle (those are
// another connection's): a window that shows them already gains a harmless second look.
// A file that cannot be opened or asked (missing, busy, a server gone) is asked again at
// the next interval; the window's own handle reports such failures.
//
// Changes() is safe from any thread. Start and the destructor belong to the thread that
// owns the watcher; the destructor stops the thread (waiting at most one question).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace quillet {

class ChangeWatcher {
 public:
  // How often the data version is asked for: a change shows within about this long.
  static constexpr std::chrono::milliseconds kInterval{400};

  ChangeWatcher() = default;
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;
  ~ChangeWatcher();

  // Watches the data file named `fileName`, telling runtime thread `thread` by `event`.
  // Once; a second call does nothing.
  void Start(std::string fileName, int thread, int event);
  // The number of changes seen since Start.
  std::uint64_t Changes() const { return changes_.load(); }

 private:
  void Work(const std::string& fileName, int thread, int event);

  std::mutex mutex_;
  std::condition_variable woken_;
  bool ending_ = false;
  std::atomic<std::uint64_t> changes_{0};
  std::thread worker_;
};

}  // namespace quillet
