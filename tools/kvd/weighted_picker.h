// WeightedPicker: draws texts from a table with their weights, in Windows-1252 (the table
// is converted once). Drawing is a binary search over the running totals of the weights.
// Only read after construction, so one picker may serve any number of threads (each with
// its own Random).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kvd/name_tables.h"
#include "tools/kvd/random.h"

namespace kvd {

class WeightedPicker {
 public:
  WeightedPicker() = default;
  // The entries must have a total weight above 0.
  explicit WeightedPicker(std::span<const tables::Weighted> entries);
  // Weights only (one per entry, total above 0), for drawing indexes with pickIndex.
  explicit WeightedPicker(const std::vector<std::uint64_t>& weights);

  std::size_t pickIndex(Random& random) const;
  std::string_view pick(Random& random) const { return texts_[pickIndex(random)]; }

 private:
  std::vector<std::string> texts_;     // Windows-1252
  std::vector<std::uint64_t> totals_;  // running totals of the weights
};

}  // namespace kvd
