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
// A count that a new Start replaces, or that the destructor finds still running, is
// given up: it stops at the record it reached and tells no window, so that neither a new
// query nor closing the window waits for a count of millions of records.
//
// Count() and Counting() are safe from any thread. Start and the destructor belong to the
// thread that owns the counter.
#pragma once

#include <atomic>
#include <cstdint>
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
  // A count was started and has not finished.
  bool Counting() const { return counting_.load(); }

 private:
  // Gives up a count still running and waits for its thread.
  void Stop();

  std::thread worker_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::int64_t> count_{kUnknown};
  std::atomic<bool> counting_{false};
};

}  // namespace quillet
