// FieldPairList: fields coupled two by two (a left and a right field), copied, cleared
// and compared as a group.
//
// Each side is a FieldRef to a variable that lives elsewhere: a record field, a list
// queue's field, a window variable. The list never owns the fields; they must outlive
// the list's use of them. Group operations walk the pairs in the order they were
// appended; copies are typed assignments that convert between the two fields' types,
// comparisons compare typed values and stop at the first pair that differs. An empty
// list (or one never set up) counts as equal and its copies do nothing.
//
// Not thread safe: a list is used by the one thread that owns it.
#pragma once

#include "platform/core/field_ref.h"
#include "platform/core/queue.h"

namespace quillet {

// One pair of LIST, in declared order.
struct PairEntry {
  qor::FieldRef LEFT;
  qor::FieldRef RIGHT;
};

class FieldPairList {
 public:
  FieldPairList() = default;
  FieldPairList(const FieldPairList&) = delete;
  FieldPairList& operator=(const FieldPairList&) = delete;
  virtual ~FieldPairList();

  // Tears down whatever the list holds, then starts with an empty LIST.
  void Setup();
  // Releases every pair and disposes of LIST. A list never set up, or torn down already,
  // is left as it is.
  void Teardown();

  // --- Virtual operations, in slot order -------------------------------------------

  // Appends the pair (left, right). Does nothing before Setup.
  virtual void AppendPair(qor::FieldRef left, qor::FieldRef right);

  // --- Group operations ------------------------------------------------------------

  // True when every pair's left value equals its right value.
  bool LeftEqualsRight() const;
  // The same test as LeftEqualsRight, under the name the browse list asks it by.
  bool Matches() const;
  // Clears every right field (blanks or zero).
  void BlankRight();
  // Clears every left field.
  void BlankLeft();
  // Every left field := its right field.
  void SetLeftFromRight();
  // Every right field := its left field.
  void SetRightFromLeft();

  // Number of pairs (0 before Setup).
  int PairCount() const;
  // Pair n (1-based) as appended; empty references outside 1..PairCount(). Reads the
  // pair without disturbing LIST's record buffer.
  PairEntry PairAt(int n) const;

  // --- Fields, in declared order ---------------------------------------------------

  qor::Queue* LIST = nullptr;  // the pairs in append order; owned, may be empty

 protected:
  // Disposes of LIST and clears the reference; the queue's rows need no release of
  // their own, because a FieldRef owns nothing.
  void DisposeList();

 private:
  PairEntry entry_;  // record buffer of LIST when this class made it
};

}  // namespace quillet
