/*
 * Draws long runs from seeded generators to show that numbers stay in range, spread evenly and
 * repeat from the same seed.
 */
#include "tools/kvd/random.h"

#include <gtest/gtest.h>

#include <array>

namespace kvd {
namespace {

TEST(Random, BoundedNumbersStayInTheirRangeAndCoverIt) {
  Random random(5);
  std::array<int, 7> seen{};
  for (int i = 0; i < 70000; ++i) {
    const std::uint64_t n = random.below(7);
    ASSERT_LT(n, 7u);
    ++seen[n];
  }
  // 70000 draws over 7 values average 10000 each, and 500 is over five standard deviations (about
  // 93).
  for (int count : seen) EXPECT_NEAR(count, 10000, 500);
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t n = random.between(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LE(n, 3);
  }
  EXPECT_EQ(random.between(9, 9), 9);
}

TEST(Random, TheSameSeedGivesTheSameNumbers) {
  Random a(11), b(11), c(12);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t x = a.next();
    EXPECT_EQ(x, b.next());
    differs = differs || x != c.next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace kvd
