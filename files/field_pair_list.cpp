#include "files/field_pair_list.h"

#include <cstring>

#include "files/file_manager_layouts.h"

namespace quillet {

FieldPairList::~FieldPairList() { DisposeList(); }

void FieldPairList::Setup() {
  Teardown();
  // The rows are copied as bytes; the layout only needs the record size.
  LIST = qor::NEWqueue(qor::RecordLayout(sizeof(PairEntry)), &entry_);
}

void FieldPairList::Teardown() { DisposeList(); }

void FieldPairList::DisposeList() { qor::DISPOSEqueue(LIST); }

void FieldPairList::AppendPair(qor::FieldRef left, qor::FieldRef right) {
  if (LIST == nullptr) return;
  // Every kind of list begins its entries with the two references; clear the whole
  // record buffer first so that a derived entry's own fields start empty too.
  std::memset(LIST->buffer(), 0, LIST->layout().recordSize());
  const PairEntry pair{left, right};
  std::memcpy(LIST->buffer(), &pair, sizeof pair);
  qor::ADDqueue(*LIST);
}

int FieldPairList::PairCount() const { return LIST ? qor::RECORDSqueue(*LIST) : 0; }

PairEntry FieldPairList::PairAt(int n) const { return qor::RowOf<PairEntry>(LIST, n); }

bool FieldPairList::LeftEqualsRight() const {
  for (int n = 1; n <= PairCount(); ++n) {
    PairEntry pair = PairAt(n);
    if (pair.LEFT.compare(pair.RIGHT) != 0) return false;
  }
  return true;
}

bool FieldPairList::Matches() const { return LeftEqualsRight(); }

void FieldPairList::BlankRight() {
  for (int n = 1; n <= PairCount(); ++n) PairAt(n).RIGHT.clear();
}

void FieldPairList::BlankLeft() {
  for (int n = 1; n <= PairCount(); ++n) PairAt(n).LEFT.clear();
}

void FieldPairList::SetLeftFromRight() {
  for (int n = 1; n <= PairCount(); ++n) {
    PairEntry pair = PairAt(n);
    pair.LEFT.assign(pair.RIGHT);
  }
}

void FieldPairList::SetRightFromLeft() {
  for (int n = 1; n <= PairCount(); ++n) {
    PairEntry pair = PairAt(n);
    pair.RIGHT.assign(pair.LEFT);
  }
}

}  // namespace quillet
