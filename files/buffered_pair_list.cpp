/*
 * Keeps pairs of field references as queue rows, with a heap buffer per row for a remembered
 * value. Setup comes first; AppendPair then allocates the buffers, and the group operations walk
 * the rows through EntryAt. Setup and the destructor both run Teardown, so reuse drops the earlier
 * pairs.
 */
#include "files/buffered_pair_list.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "files/file_manager_layouts.h"

namespace quillet {

BufferedPairList::~BufferedPairList() { Teardown(); }

void BufferedPairList::Setup() {
  Teardown();
  REALLIST = qor::NEWqueue(qor::RecordLayout(sizeof(BufferedPairEntry)), &entry_);
  LIST = REALLIST;
}

void BufferedPairList::Teardown() {
  if (REALLIST == nullptr) return;
  // The rows hold the lasting pointers to the buffers, so these are freed before the queue goes.
  FreeBuffers();
  qor::DISPOSEqueue(REALLIST);
  // The base destructor disposes of LIST too; left set, it would release the same queue twice.
  LIST = nullptr;
}

void BufferedPairList::FreeBuffers() {
  for (int n = 1; n <= qor::RECORDSqueue(*REALLIST); ++n) {
    delete[] static_cast<std::byte*>(EntryAt(n).BUFFER.address());
  }
}

void BufferedPairList::AppendPair(qor::FieldRef left, qor::FieldRef right) {
  if (REALLIST == nullptr) return;
  BufferedPairEntry entry{left, right, {}};
  if (!right.empty() && right.size() > 0) {
    // The buffer starts as the cleared value of the right field's type. Clearing the
    // right field itself is the one way to learn that value for every type; its own
    // value is put back at once.
    std::vector<std::byte> kept(right.size());
    std::memcpy(kept.data(), right.address(), right.size());
    right.clear();
    auto* storage = new std::byte[right.size()];
    std::memcpy(storage, right.address(), right.size());
    std::memcpy(right.address(), kept.data(), right.size());
    entry.BUFFER = qor::FieldRef(right.type(), storage, right.size());
  }
  // Setup gave entry_ to NEWqueue as the record buffer, so ADDqueue takes the new row from it.
  std::memcpy(&entry_, &entry, sizeof entry);
  qor::ADDqueue(*REALLIST);
}

BufferedPairEntry BufferedPairList::EntryAt(int n) const { return qor::RowOf<BufferedPairEntry>(REALLIST, n); }

bool BufferedPairList::RightEqualsBuffer() const {
  for (int n = 1; n <= PairCount(); ++n) {
    BufferedPairEntry entry = EntryAt(n);
    if (entry.RIGHT.compare(entry.BUFFER) != 0) return false;
  }
  return true;
}

bool BufferedPairList::LeftEqualsBuffer() const {
  for (int n = 1; n <= PairCount(); ++n) {
    BufferedPairEntry entry = EntryAt(n);
    if (entry.LEFT.compare(entry.BUFFER) != 0) return false;
  }
  return true;
}

void BufferedPairList::SetBufferFromRight() {
  for (int n = 1; n <= PairCount(); ++n) {
    BufferedPairEntry entry = EntryAt(n);
    // EntryAt answers a copy of the row, but its references still lead to the stored buffer, so
    // the row needs no rewriting.
    entry.BUFFER.assign(entry.RIGHT);
  }
}

void BufferedPairList::SetBufferFromLeft() {
  for (int n = 1; n <= PairCount(); ++n) {
    BufferedPairEntry entry = EntryAt(n);
    entry.BUFFER.assign(entry.LEFT);
  }
}

void BufferedPairList::SetRightFromBuffer() {
  for (int n = 1; n <= PairCount(); ++n) {
    BufferedPairEntry entry = EntryAt(n);
    entry.RIGHT.assign(entry.BUFFER);
  }
}

void BufferedPairList::SetLeftFromBuffer() {
  for (int n = 1; n <= PairCount(); ++n) {
    BufferedPairEntry entry = EntryAt(n);
    // After SetBufferFromLeft this returns the value as the right field's type could hold it.
    entry.LEFT.assign(entry.BUFFER);
  }
}

}  // namespace quillet
