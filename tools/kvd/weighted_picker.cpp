/*
 * Weights become running totals, and a random ticket below the last total selects the entry whose
 * range it falls in.
 */
#include "tools/kvd/weighted_picker.h"

#include <algorithm>

#include "platform/core/text.h"

namespace kvd {

WeightedPicker::WeightedPicker(std::span<const tables::Weighted> entries) {
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    texts_.push_back(qor::Utf8ToCp1252(entry.text));
    total += entry.weight;
    totals_.push_back(total);
  }
}

// Leaves texts_ empty, so only pickIndex may be used, not pick.
WeightedPicker::WeightedPicker(const std::vector<std::uint64_t>& weights) {
  std::uint64_t total = 0;
  for (std::uint64_t weight : weights) {
    total += weight;
    totals_.push_back(total);
  }
}

// Weights 5, 3, 1 give totals 5, 8, 9: tickets 0-4 pick index 0, 5-7 index 1, 8 index 2. An entry
// of weight 0 is never picked.
std::size_t WeightedPicker::pickIndex(Random& random) const {
  const std::uint64_t ticket = random.below(totals_.back());
  // The first entry whose running total is above the ticket.
  return static_cast<std::size_t>(std::upper_bound(totals_.begin(), totals_.end(), ticket) - totals_.begin());
}

}  // namespace kvd
