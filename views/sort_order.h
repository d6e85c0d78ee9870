// The records a view manager keeps: its sort orders and their named filters, and the
// range-limit kinds a sort order can carry.
//
// Each record is a plain row of a queue (copied as bytes). The heap texts, filter queues
// and range lists they refer to are owned by the view manager that made them and
// released by its Teardown.
#pragma once

#include <cstdint>

#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"
#include "platform/core/queue.h"

namespace qor {
class Key;
}

namespace quillet {

class BufferedPairList;

// Range-limit kinds (SortOrder::LIMITTYPE). Each entry of RANGELIST is a buffered pair
// (LEFT, RIGHT, BUFFER); the value that goes into the filter is RIGHT's, and pair i
// belongs to key component i of MAINKEY, except the upper bound of a LimitRange:
//   LimitNone     no pairs used, no filter part.
//   LimitFixed    one pair per limited component: component = value.
//   LimitCurrent  as LimitFixed; RefreshRange follows the last pair's LEFT into RIGHT.
//   LimitRange    one pair per equal component, then a lower-bound and an upper-bound
//                 pair for the next component: component >= lower AND component <= upper.
//   LimitLinked   as LimitFixed; RefreshRange follows changed RIGHT values (kept in
//                 BUFFER since the last compose).
// Values 5 to 255 act as LimitNone.
namespace limit {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Fixed = 1;
inline constexpr std::uint8_t Current = 2;
inline constexpr std::uint8_t Range = 3;
inline constexpr std::uint8_t Linked = 4;
}  // namespace limit

// How many of a range list's `pairs` a limit of kind `kind` makes "component = value"
// conditions (on key components 1 to that number): every pair for LimitFixed,
// LimitCurrent and LimitLinked, all but the two bounds for LimitRange, none otherwise.
inline int EqualityPairCount(std::uint8_t kind, int pairs) {
  switch (kind) {
    case limit::Fixed:
    case limit::Current:
    case limit::Linked: return pairs;
    case limit::Range: return pairs >= 2 ? pairs - 2 : 0;
    default: return 0;
  }
}

// One sort order: a record of the view manager's ORDER queue, in declared order. A
// class that supplies its own sort-order queue makes its records begin with a SortOrder
// (as their first member) and adds its own fields after it.
struct SortOrder {
  qor::Queue* FILTER = nullptr;           // NamedFilter records, descending ID; made by the first SetNamedFilter
  qor::FieldRef FREEELEMENT;              // the field of MAINKEY's first component; empty without a key
  std::uint8_t LIMITTYPE = limit::None;   // range-limit kind
  qor::Key* MAINKEY = nullptr;            // the key that defines the order; null for none
  qor::TextRef ORDER;                     // the order expression; heap (MakeHeapText) or empty
  BufferedPairList* RANGELIST = nullptr;  // the range-limit pairs; owned by the sort order
};

// Width of a named filter's id.
inline constexpr std::size_t kFilterIdSize = 30;

// One named filter of a sort order (a record of SortOrder::FILTER).
struct NamedFilter {
  char ID[kFilterIdSize] = {};  // blank-padded; the queue is kept in descending ID order
  qor::TextRef FILTER;          // the filter expression; heap (MakeHeapText)
};

// The ids of the filters the system sets: the one of SetFilterText, and the query by
// example's. Descending order puts the query's filter first.
inline constexpr const char* kStandardFilterId = "5 Standard";
inline constexpr const char* kQueryFilterId = "9 - QBE";

}  // namespace quillet
