#include "platform/core/queue.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/error_state.h"

namespace qor {

// The queue's inner operations, shared by the qor:: calls below.
struct QueueAccess {
  using Row = std::unique_ptr<std::byte[]>;

  // Orders two records by the key: each component compared by its field, the first
  // difference deciding, reversed for a descending component. A component that names no
  // field of the layout compares equal.
  static int Compare(const Queue& q, const QueueKey& key, const void* a, const void* b) {
    for (int component : key) {
      const int n = component == std::numeric_limits<int>::min() ? 0 : std::abs(component);
      const int order = q.layout_.ref(const_cast<void*>(a), n).compare(q.layout_.ref(const_cast<void*>(b), n));
      if (order != 0) return component < 0 ? -order : order;
    }
    return 0;
  }

  static bool KnownSortedBy(const Queue& q, const QueueKey& key) { return q.sorted_ && q.sortedBy_ == key; }

  // The index at which the buffer goes in key order: after every row that does not sort
  // above it. Rows known to be in that order are halved, others scanned from the start.
  static std::size_t InsertIndex(const Queue& q, const QueueKey& key) {
    const auto above = [&](const Row& row) { return Compare(q, key, q.buffer_, row.get()) < 0; };
    if (KnownSortedBy(q, key)) {
      return static_cast<std::size_t>(
          std::partition_point(q.rows_.begin(), q.rows_.end(), [&](const Row& row) { return !above(row); }) -
          q.rows_.begin());
    }
    return static_cast<std::size_t>(std::find_if(q.rows_.begin(), q.rows_.end(), above) - q.rows_.begin());
  }

  // Keeps the sorted mark true: a row placed at `index` must not break the order.
  static void CheckOrderAround(Queue& q, std::size_t index) {
    if (!q.sorted_) return;
    const auto& rows = q.rows_;
    if ((index > 0 && Compare(q, q.sortedBy_, rows[index - 1].get(), rows[index].get()) > 0) ||
        (index + 1 < rows.size() && Compare(q, q.sortedBy_, rows[index].get(), rows[index + 1].get()) > 0)) {
      q.sorted_ = false;
    }
  }

  static void CopyBufferTo(const Queue& q, std::byte* row) { std::memcpy(row, q.buffer_, q.layout_.recordSize()); }

  // Inserts a copy of the buffer before row index (0-based); it becomes the current row.
  static void InsertAt(Queue& q, std::size_t index) {
    Row row = std::make_unique<std::byte[]>(q.layout_.recordSize());
    CopyBufferTo(q, row.get());
    q.rows_.insert(q.rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
    ++q.changes_;
    q.pointer_ = static_cast<int>(index) + 1;
    CheckOrderAround(q, index);
  }

  static void AddByKey(Queue& q, const QueueKey& key) {
    if (q.rows_.empty()) {  // an empty queue is in every order
      q.sorted_ = true;
      q.sortedBy_ = key;
    }
    InsertAt(q, InsertIndex(q, key));
  }

  static int Pointer(const Queue& q) { return q.pointer_; }

  static bool HasCurrentRow(const Queue& q) { return q.pointer_ >= 1 && q.pointer_ <= q.records(); }

  static void Fetch(Queue& q, std::size_t index) {
    std::memcpy(q.buffer_, q.rows_[index].get(), q.layout_.recordSize());
    q.pointer_ = static_cast<int>(index) + 1;
    ClearError();
  }

  static void FindByKey(Queue& q, const QueueKey& key) {
    const auto below = [&](const Row& row) { return Compare(q, key, row.get(), q.buffer_) < 0; };
    const auto equal = [&](const Row& row) { return Compare(q, key, row.get(), q.buffer_) == 0; };
    auto found = q.rows_.end();
    if (KnownSortedBy(q, key)) {
      found = std::partition_point(q.rows_.begin(), q.rows_.end(), below);
      if (found != q.rows_.end() && !equal(*found)) found = q.rows_.end();
    } else {
      found = std::find_if(q.rows_.begin(), q.rows_.end(), equal);
    }
    if (found == q.rows_.end()) {
      SetError(err::EntryNotFound);
      return;
    }
    Fetch(q, static_cast<std::size_t>(found - q.rows_.begin()));
  }

  static void Put(Queue& q) {
    if (!HasCurrentRow(q)) {
      SetError(err::EntryNotFound);
      return;
    }
    const auto index = static_cast<std::size_t>(q.pointer_ - 1);
    CopyBufferTo(q, q.rows_[index].get());
    ++q.changes_;
    CheckOrderAround(q, index);
    ClearError();
  }

  // Writes the current row and moves it to its place in key order; a row whose key still
  // fits between its neighbours stays where it is, so equal rows keep their order.
  static void PutByKey(Queue& q, const QueueKey& key) {
    if (!HasCurrentRow(q)) {
      SetError(err::EntryNotFound);
      return;
    }
    const auto index = static_cast<std::size_t>(q.pointer_ - 1);
    auto& rows = q.rows_;
    const bool fits = (index == 0 || Compare(q, key, rows[index - 1].get(), q.buffer_) <= 0) &&
                      (index + 1 >= rows.size() || Compare(q, key, q.buffer_, rows[index + 1].get()) <= 0);
    if (fits) {
      Put(q);
      return;
    }
    // Taking a row out keeps the others in order; only its new place is checked.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    InsertAt(q, InsertIndex(q, key));
    ClearError();
  }

  static void Delete(Queue& q) {
    if (!HasCurrentRow(q)) {
      SetError(err::EntryNotFound);
      return;
    }
    q.rows_.erase(q.rows_.begin() + (q.pointer_ - 1));
    ++q.changes_;
    q.pointer_ = 0;  // the row is gone: a second delete must not take its successor
    ClearError();
  }

  static void Sort(Queue& q, const QueueKey& key) {
    const std::byte* current = HasCurrentRow(q) ? q.rows_[static_cast<std::size_t>(q.pointer_ - 1)].get() : nullptr;
    std::stable_sort(q.rows_.begin(), q.rows_.end(),
                     [&](const Row& a, const Row& b) { return Compare(q, key, a.get(), b.get()) < 0; });
    ++q.changes_;
    q.sorted_ = true;
    q.sortedBy_ = key;
    if (current) {  // the current row stays current at its new place
      const auto at = std::find_if(q.rows_.begin(), q.rows_.end(), [&](const Row& r) { return r.get() == current; });
      q.pointer_ = static_cast<int>(at - q.rows_.begin()) + 1;
    }
  }

  static void Free(Queue& q, bool forgetPosition) {
    q.rows_.clear();
    ++q.changes_;
    q.sorted_ = false;
    if (forgetPosition) q.pointer_ = 0;
  }
};

namespace {
std::atomic<std::uint64_t> nextQueueSerial{1};
}  // namespace

Queue::Queue(RecordLayout layout, void* buffer)
    : layout_(std::move(layout)), buffer_(buffer), serial_(nextQueueSerial.fetch_add(1, std::memory_order_relaxed)) {
  if (buffer_ == nullptr) {  // no buffer given: the queue keeps its own
    ownBuffer_ = std::make_unique<std::byte[]>(layout_.recordSize());
    buffer_ = ownBuffer_.get();
  }
}

Queue::Queue(RecordLayout layout) : Queue(std::move(layout), nullptr) {}

Queue::~Queue() = default;

const void* Queue::row(int n) const {
  if (n < 1 || n > records()) return nullptr;
  return rows_[static_cast<std::size_t>(n - 1)].get();
}

Queue* NEWqueue(RecordLayout layout, void* buffer) { return new Queue(std::move(layout), buffer); }
Queue* NEWqueue(RecordLayout layout) { return new Queue(std::move(layout)); }

void DISPOSEqueue(Queue*& queue) {
  delete queue;
  queue = nullptr;
}

void FREEqueue(Queue& q) { QueueAccess::Free(q, false); }
void FREEqueuea(Queue& q) { QueueAccess::Free(q, true); }

void ADDqueue(Queue& q) { QueueAccess::InsertAt(q, static_cast<std::size_t>(q.records())); }

void ADDqueuekey(Queue& q, const QueueKey& key) { QueueAccess::AddByKey(q, key); }

void ADDqueueptr(Queue& q, int n) {
  const int index = n < 1 ? 0 : std::min(n - 1, q.records());
  QueueAccess::InsertAt(q, static_cast<std::size_t>(index));
}

void GETqueueptr(Queue& q, int n) {
  if (n < 1 || n > q.records()) {
    SetError(err::EntryNotFound);
    return;
  }
  QueueAccess::Fetch(q, static_cast<std::size_t>(n - 1));
}

void GETqueuekey(Queue& q, const QueueKey& key) { QueueAccess::FindByKey(q, key); }

void PUTqueue(Queue& q) { QueueAccess::Put(q); }
void PUTqueuekey(Queue& q, const QueueKey& key) { QueueAccess::PutByKey(q, key); }
void DELETEqueue(Queue& q) { QueueAccess::Delete(q); }

int RECORDSqueue(const Queue& q) { return q.records(); }

int POINTERqueue(const Queue& q) { return QueueAccess::Pointer(q); }

void SORTqueuekey(Queue& q, const QueueKey& key) { QueueAccess::Sort(q, key); }

FieldRef WHATqueue(Queue& q, int n) { return q.layout().ref(q.buffer(), n); }

}  // namespace qor
