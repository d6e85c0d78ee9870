// ReadAhead: items made on a thread of its own, some batches ahead of the caller that
// takes them, so that making them (parsing a CSV file and turning its rows into records,
// generating records) and adding them to a data file go on at once. Each half takes about
// as long as the other.
//
//   kvd::ReadAhead<Row> rows([&](Row& row) { return reader.next(row); });
//   Row row;
//   while (rows.next(row)) use(row);
//
// `make` fills the item it is given and answers true, or answers false at the end; it is
// called on the thread only, one item after the other, and never again after false. The
// caller gets the items in the order they were made; once next() has answered false the
// thread is done with everything `make` uses, which the caller may then look at (a
// reader's error). Items are handed over by swapping: the one the caller passes in goes
// back to the thread and is reused or freed there, beside where its memory was taken.
// At most a few batches are made ahead. Destroying it stops the thread, which makes at
// most one more batch. next() is for one caller thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kvd {

template <typename Item>
class ReadAhead {
 public:
  explicit ReadAhead(std::function<bool(Item&)> make) : make_(std::move(make)), thread_([this] { Make(); }) {}
  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next item into `item` (whose old content goes back to the thread); false after
  // the last one.
  bool next(Item& item) {
    while (nextItem_ == current_.count) {
      if (current_.last) return false;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty(); });
        spent_.push_back(std::move(current_));
        current_ = std::move(ready_.front());
        ready_.pop_front();
      }
      changed_.notify_all();
      nextItem_ = 0;
    }
    std::swap(item, current_.items[nextItem_++]);
    return true;
  }

 private:
  static constexpr std::size_t kBatchItems = 1024;
  static constexpr std::size_t kBatchesAhead = 4;

  struct Batch {
    std::vector<Item> items;  // kBatchItems of them, the first `count` made
    std::size_t count = 0;
    bool last = false;  // `make` answered false after them
  };

  void Make() {
    Batch batch;
    for (bool last = false; !last;) {
      batch.items.resize(kBatchItems);
      batch.count = 0;
      while (batch.count < kBatchItems && !last) {
        if (make_(batch.items[batch.count])) {
          ++batch.count;
        } else {
          last = true;
        }
      }
      batch.last = last;
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
      if (stopping_) return;
      ready_.push_back(std::move(batch));
      // A batch the caller is done with is made into the next one: its items' memory is
      // used again where it was taken.
      batch = spent_.empty() ? Batch{} : std::move(spent_.back());
      if (!spent_.empty()) spent_.pop_back();
      changed_.notify_all();
    }
  }

  std::function<bool(Item&)> make_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::vector<Batch> spent_;
  bool stopping_ = false;
  Batch current_;  // the caller's
  std::size_t nextItem_ = 0;
  std::thread thread_;  // last: starts once everything above is made
};

}  // namespace kvd
