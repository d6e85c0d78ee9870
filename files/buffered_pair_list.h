// BufferedPairList: a field pair list whose every pair also keeps a value of its own,
// the buffer, that remembers a value between calls.
//
// The view manager keeps range limits in one; the related-files manager keeps the
// linking fields of a relation in one (left this file's field, right the related file's
// field, buffer this file's value from before an edit).
//
// LIST and REALLIST are one queue: a BufferedPairEntry begins with the two fields of a
// PairEntry, so every FieldPairList operation works unchanged on a buffered list. Each
// buffer has the right field's type and size and is owned by its entry.
//
// Not thread safe: a list is used by the one thread that owns it.
#pragma once

#include "files/field_pair_list.h"

namespace quillet {

// One pair of REALLIST, in declared order. BUFFER refers to heap storage of the right
// field's type and size that the entry owns (empty when the right field is empty).
struct BufferedPairEntry {
  qor::FieldRef LEFT;
  qor::FieldRef RIGHT;
  qor::FieldRef BUFFER;
};

class BufferedPairList : public FieldPairList {
 public:
  BufferedPairList() = default;
  ~BufferedPairList() override;

  // Its own Teardown, then one empty queue as both REALLIST and LIST.
  void Setup();
  // Releases every entry and frees its buffer, disposes of the queue; both fields end
  // empty. Without a queue it does nothing.
  void Teardown();

  // Appends the pair with a fresh buffer holding the blank or zero value of the right
  // field's type. The right field keeps its value. Does nothing before Setup.
  void AppendPair(qor::FieldRef left, qor::FieldRef right) override;

  // True when every right value equals its buffer (an empty list: true).
  bool RightEqualsBuffer() const;
  // True when every left value equals its buffer (an empty list: true).
  bool LeftEqualsBuffer() const;
  // Every buffer := its right value.
  void SetBufferFromRight();
  // Every buffer := its left value, converted to the buffer's (the right field's) type.
  void SetBufferFromLeft();
  // Every right field := its buffer.
  void SetRightFromBuffer();
  // Every left field := its buffer.
  void SetLeftFromBuffer();

  // Entry n (1-based); empty references outside the entries.
  BufferedPairEntry EntryAt(int n) const;

  qor::Queue* REALLIST = nullptr;  // the same queue as LIST, seen with the buffers

 private:
  void FreeBuffers();
  BufferedPairEntry entry_;  // record buffer of the queue
};

}  // namespace quillet
