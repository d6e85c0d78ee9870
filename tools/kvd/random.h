// Random numbers for the synthetic-data generator that are the same on every machine and
// with every standard library for one seed (the standard distributions are not):
// xoshiro256** seeded through splitmix64, and bounded integers by Lemire's method.
// A Random is used by one thread at a time.
#pragma once

#include <cstdint>

namespace kvd {

class Random {
 public:
  explicit Random(std::uint64_t seed);

  std::uint64_t next();
  // A number in [0, bound); bound must be at least 1.
  std::uint64_t below(std::uint64_t bound);
  // A number in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high);
  // True with the given chance in percent (0-100).
  bool percent(unsigned chance) { return below(100) < chance; }

 private:
  std::uint64_t state_[4];
};

}  // namespace kvd
