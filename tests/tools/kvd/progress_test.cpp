/*
 * Checks the texts of the progress display, which are built from the rows done, the share done and
 * the seconds passed, and that a disabled bar leaves its file untouched.
 */
#include "tools/kvd/progress.h"

#include <gtest/gtest.h>

namespace kvd {
namespace {

TEST(Progress, GroupsThousands) {
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(1000), "1,000");
  EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
}

TEST(Progress, CountsWithTheNounForOneOrMany) {
  EXPECT_EQ(Counted(0, "record", "records"), "0 records");
  EXPECT_EQ(Counted(1, "record", "records"), "1 record");
  EXPECT_EQ(Counted(2000, "bad row", "bad rows"), "2,000 bad rows");
}

TEST(Progress, TheLineShowsBarRowsRateAndTimeLeft) {
  // 450,000 rows in 3 s give 150,000 rows/s; the remaining 55 % needs 3 × 0.55 / 0.45 = 3.7 s,
  // shown as 0:04.
  EXPECT_EQ(ProgressLine({450000, 0.45, 3.0}, 200),
            "[==========>             ]  45%  450,000 rows  150,000 rows/s  0:04 left");
  EXPECT_EQ(ProgressLine({10, 1.0, 1.0}, 200), "[========================] 100%  10 rows  10 rows/s  0:00 left");
  EXPECT_EQ(ProgressLine({0, 0.0, 0.0}, 200), "[>                       ]   0%  0 rows");
  // Character 33 is where the row count starts, after bar and percentage. 60 s for 1 % leaves
  // 5,940 s, which is 1:39:00.
  EXPECT_EQ(ProgressLine({3600, 0.01, 60.0}, 200).substr(33), "3,600 rows  60 rows/s  1:39:00 left");
}

TEST(Progress, WithoutAKnownShareThereIsNoBar) {
  EXPECT_EQ(ProgressLine({1500, -1, 2.0}, 200), "  1,500 rows  750 rows/s");
}

TEST(Progress, TheLineIsCutToTheTerminalsWidth) {
  EXPECT_EQ(ProgressLine({450000, 0.45, 3.0}, 20), "[==========>        ");
}

TEST(Progress, NothingIsDrawnWhenDisabledOrNotATerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  {
    ProgressBar bar(file, false);
    bar.update(10, 0.5);
    bar.finish();
  }
  // Measured after the bar is destroyed, so its destructor is covered too.
  EXPECT_EQ(std::ftell(file), 0L);
  std::fclose(file);
}

}  // namespace
}  // namespace kvd
