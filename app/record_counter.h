// RecordCounter: counts the records of the data file, or those a filter lets through, on
// a thread of its own.
//
// Counting a large file reads all of it (the count is taken from the records themselves,
// not from an index that may be damaged; a filter is judged record by record), which on
// millions of records takes longer than a person should wait for a window. So the count
// runs beside the window: Start opens a second handle on the file (the data file's
// declaration, under the name given) and, for a filter, a view of it with that filter
// text (the runtime's view syntax), counts, closes them and posts `event` to the target
// window of runtime thread `thread`. The window asks Count() when that event comes.
//
// A count that a new Start replaces is given up, and the new one starts at once: the given
// up count stops at the next record it reads through a filter (a count of all records is
// one question to the file, which finishes by itself) and tells no window. So a new query
// never waits for the count of the last one. The destructor gives up a count still running
// and waits for the threads of all counts (at most the one question of a count of all
// records).
//
// Count() and Counting() are safe from any thread. Start and the destructor belong to the
// thread that owns the counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet {

class RecordCounter {
 public:
  // Count() before a count has finished, and when the file could not be counted.
  static constexpr std::int64_t kUnknown = -1;

  RecordCounter() = default;
  RecordCounter(const RecordCounter&) = delete;
  RecordCounter& operator=(const RecordCounter&) = delete;
  ~RecordCounter();

  // Counts the records of the data file named `fileName` that `filter` lets through (all
  // of them for an empty filter); when done, posts `event` to runtime thread `thread`'s
  // target window. A count still running is given up first.
  void Start(std::string fileName, std::string filter, int thread, int event);
  // The records counted by the last finished count; kUnknown when none has finished or it
  // failed (the file could not be opened or read, the view refused the filter).
  std::int64_t Count() const { return count_.load(); }
  // A count was started and has not finished.
  bool Counting() const { return counting_.load(); }

 private:
  // A counting thread, and whether it has ended (it may be joined without waiting).
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  // Joins the threads of the counts given up that have ended (all of them when `wait`).
  void JoinGivenUp(bool wait);

  // The number of the latest count; a count whose number is not the latest is given up.
  std::atomic<std::uint64_t> latest_{0};
  // Held while a count's result is published and while Start gives the last one up, so
  // that a count given up just as it ended cannot overwrite the new one's state.
  std::mutex publishing_;
  std::vector<Worker> workers_;
  std::atomic<std::int64_t> count_{kUnknown};
  std::atomic<bool> counting_{false};
};

}  // namespace quillet
