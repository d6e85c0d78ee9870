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
// The counts run one after the other on one thread of the counter's. A count that a new
// Start replaces is given up: one reading through a filter stops at the next record it
// reads, a count of all records (one question to the file) finishes and is thrown away;
// either tells no window, and the newest count runs next. So a new query never waits for
// the count of the last one, and counts never pile up. The destructor gives up a count
// still running and waits for the thread (at most the one question of a count of all
// records).
//
// Count() and Counting() are safe from any thread. Start and the destructor belong to the
// thread that owns the counter.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
  // The records of the whole file, counted beside a count through a filter (kUnknown
  // without a filter, or when not known).
  std::int64_t Total() const { return total_.load(); }
  // A count was started and has not finished.
  bool Counting() const { return counting_.load(); }

 private:
  // What Start asked for, until the counting thread takes it up.
  struct Request {
    std::string fileName, filter;
    int thread = 0, event = 0;
    std::uint64_t number = 0;
  };
  // The counting thread: takes up the newest request, counts, publishes, waits for more.
  void Work();

  std::mutex mutex_;
  std::condition_variable asked_;
  std::optional<Request> pending_;
  // The number of the newest count (a count whose number is not the newest is given up),
  // and whether the counter is ending.
  std::atomic<std::uint64_t> latest_{0};
  std::atomic<bool> ending_{false};
  std::atomic<std::int64_t> count_{kUnknown};
  std::atomic<std::int64_t> total_{kUnknown};
  std::atomic<bool> counting_{false};
  std::thread worker_;  // started by the first Start
};

}  // namespace quillet
