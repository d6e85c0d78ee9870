/*
 * Reads rows in batches of up to 1024 on a second thread and hands them out singly to the caller.
 * Read() fills a batch without holding the lock, then queues it in ready_; next() takes batches
 * from there and returns used ones through spent_. The mutex guards ready_, spent_ and stopping_,
 * while current_ and nextRow_ belong to the caller's thread alone.
 */
#include "tools/kvd/csv_read_ahead.h"

#include <utility>

namespace kvd {
namespace {

constexpr std::size_t kBatchRows = 1024;
constexpr std::size_t kBatchesAhead = 4;

}  // namespace

CsvReadAhead::CsvReadAhead(CsvReader& reader)
    : reader_(reader), totalBytes_(reader.totalBytes()), bytesRead_(reader.bytesRead()), thread_([this] { Read(); }) {}

CsvReadAhead::~CsvReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CsvReadAhead::Read() {
  for (bool last = false; !last;) {
    Batch batch;
    batch.rows.resize(kBatchRows);
    std::size_t count = 0;
    while (count < kBatchRows && !last) {
      if (reader_.next(batch.rows[count])) {
        ++count;
      } else {
        last = true;
      }
    }
    batch.rows.resize(count);
    batch.bytesRead = reader_.bytesRead();
    batch.last = last;
    if (last) batch.error = reader_.error();
    std::vector<Batch> spent;
    {
      std::unique_lock lock(mutex_);
      // Parsing pauses while four batches wait; stopping_ ends this wait too, so that the
      // destructor's join() can return.
      changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
      if (stopping_) return;
      ready_.push_back(std::move(batch));
      spent.swap(spent_);
    }
    changed_.notify_all();
  }  // `spent` is freed here, on this thread
}

bool CsvReadAhead::next(CsvRow& row) {
  // A loop, because the last batch can be empty: 2048 rows come as 1024, 1024 and 0.
  while (nextRow_ == current_.rows.size()) {
    if (ended_ || current_.last) {
      ended_ = true;
      return false;
    }
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !ready_.empty(); });
      if (!current_.rows.empty()) spent_.push_back(std::move(current_));
      current_ = std::move(ready_.front());
      ready_.pop_front();
    }
    changed_.notify_all();
    nextRow_ = 0;
    if (current_.last) error_ = current_.error;
  }
  std::swap(row, current_.rows[nextRow_++]);  // the caller's old row goes back with the batch
  // Progress moves on by whole batches, since a batch carries only the position after its last
  // row.
  if (nextRow_ == current_.rows.size()) bytesRead_ = current_.bytesRead;
  return true;
}

}  // namespace kvd
