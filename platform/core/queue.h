// Queue: the runtime's in-memory ordered table of fixed-layout records.
//
// A queue has one record buffer (the struct the caller declared) and rows of the same
// layout. Positions count from 1. Rows are added at the end, at a position or in key
// order, fetched by position or by key into the buffer, written back from the buffer
// and deleted. A key is a list of field numbers, each negative for descending order;
// texts compare blank-padded (FieldRef::compare).
//
// The operations are the runtime's qor:: calls below. A fetch or write that fails sets
// the runtime's error code (ERRCODE() 30 "Entry Not Found" for a position outside the
// rows, a key that matches nothing, or a write or delete without a current row; 0 on
// success); a failed fetch leaves the buffer and POINTERqueue as they were. Other calls
// leave the error code alone. No call reads or writes outside the buffer or a row, whatever
// the position, key or field number: field numbers outside the layout compare equal.
// Every call is safe only from one thread at a time; a queue shared by threads is
// guarded by its users.
//
// Queues are not copyable. A queue does not own the record buffer it was made over
// unless it was made with its own (NEWqueue(layout)).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/record_layout.h"

namespace qor {

// A queue key: field numbers, negative for descending.
using QueueKey = std::vector<int>;

class Queue {
 public:
  // Rows of `layout`; `buffer` (at least layout.recordSize() bytes) is the record buffer.
  // A null buffer gives the queue one of its own, zero-filled.
  Queue(RecordLayout layout, void* buffer);
  explicit Queue(RecordLayout layout);  // with a buffer of its own
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  ~Queue();

  const RecordLayout& layout() const { return layout_; }
  void* buffer() const { return buffer_; }
  // Row n (1-based) as stored, nullptr outside the rows. For readers that must not
  // disturb the buffer (a list box drawing its rows).
  const void* row(int n) const;
  int records() const { return static_cast<int>(rows_.size()); }
  // Which queue this is: a number no other queue of the process had or will have, so a
  // queue made where a disposed one lived is told apart from it.
  std::uint64_t serial() const { return serial_; }
  // How many times the rows or their order may have changed: every add, write, delete,
  // sort and freeing counts one; fetches do not. A reader that kept what it made of the
  // rows with (serial(), changes()) may reuse it while both stay the same.
  std::uint64_t changes() const { return changes_; }

 private:
  friend struct QueueAccess;
  RecordLayout layout_;
  void* buffer_ = nullptr;
  std::unique_ptr<std::byte[]> ownBuffer_;
  std::vector<std::unique_ptr<std::byte[]>> rows_;
  int pointer_ = 0;  // position of the last row fetched, added or written
  std::uint64_t serial_ = 0;
  std::uint64_t changes_ = 0;
  // When sorted_ is set the rows are known to be in sortedBy_ order, so that searches by
  // that key may halve instead of scan.
  bool sorted_ = false;
  QueueKey sortedBy_;
};

// Creation and disposal. NEWqueue returns a queue the caller owns (DISPOSEqueue it).
Queue* NEWqueue(RecordLayout layout, void* buffer);
Queue* NEWqueue(RecordLayout layout);
void DISPOSEqueue(Queue*& queue);  // deletes it and clears the reference; null is ignored

// Emptying. FREEqueuea also forgets the last position.
void FREEqueue(Queue& q);
void FREEqueuea(Queue& q);

// Adding from the buffer: at the end; in key order (after equal rows); at position n
// (n beyond the end appends, n < 1 inserts first).
void ADDqueue(Queue& q);
void ADDqueuekey(Queue& q, const QueueKey& key);
void ADDqueueptr(Queue& q, int n);

// Fetching into the buffer: row n; the first row whose key fields equal the buffer's
// (a scan, or a binary search while the rows are known to be in that key's order: after
// SORTqueuekey or ADDqueuekey with the key and no write that broke the order).
void GETqueueptr(Queue& q, int n);
void GETqueuekey(Queue& q, const QueueKey& key);

// Writing the buffer back to the row last fetched or added (error when there is none);
// PUTqueuekey also moves the row to its place in key order.
void PUTqueue(Queue& q);
void PUTqueuekey(Queue& q, const QueueKey& key);

// Deletes the row last fetched or added (error when there is none). Afterwards there is
// no current row (POINTERqueue 0), so a second delete does not take the next row.
void DELETEqueue(Queue& q);

// Row n of `queue` (may be null) copied into a record of type T, T{} outside the rows,
// without disturbing the queue's record buffer or its current row. A T larger than the
// queue's record takes only the record's bytes.
template <typename T>
T RowOf(const Queue* queue, int n) {
  static_assert(std::is_trivially_copyable_v<T>, "queue rows are copied as bytes");
  T record{};
  const void* row = queue ? queue->row(n) : nullptr;
  if (row != nullptr) {
    std::memcpy(static_cast<void*>(&record), row, std::min<std::size_t>(sizeof record, queue->layout().recordSize()));
  }
  return record;
}

int RECORDSqueue(const Queue& q);
int POINTERqueue(const Queue& q);                  // position of the last row fetched, added or written; 0 none
void SORTqueuekey(Queue& q, const QueueKey& key);  // stable; the current row stays current
FieldRef WHATqueue(Queue& q, int n);               // field n of the buffer; empty for a bad n

}  // namespace qor
