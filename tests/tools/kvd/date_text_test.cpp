/*
 * Checks the conversions between calendar dates, day numbers and date texts, in both directions.
 * Day 0 stands for no date and has the empty text, so the calendar day that would fall on it
 * cannot be stored. Reading gives either a day number or a problem text, and writing gives nothing
 * for days outside the years 1 to 9999.
 */
#include "tools/kvd/date_text.h"

#include <gtest/gtest.h>

namespace kvd {
namespace {

struct KnownDay {
  CalendarDate date;
  std::int32_t day;
};

// Day 4 is 1801-01-01; the rest follows from the Gregorian calendar (1900 is no leap
// year, 2000 is one).
TEST(DateText, DayNumbersFollowTheRuntimesEpochAndTheCalendar) {
  const KnownDay known[] = {
      {{1801, 1, 1}, 4},      {{1800, 12, 31}, 3},    {{1800, 12, 29}, 1},       {{1801, 12, 31}, 368},
      {{1900, 2, 28}, 36221}, {{1900, 3, 1}, 36222},  {{2000, 1, 1}, 72687},     {{2000, 2, 29}, 72746},
      {{2000, 3, 1}, 72747},  {{1700, 1, 1}, -36885}, {{9999, 12, 31}, 2994626}, {{1, 1, 1}, -657432},
  };
  for (const auto& k : known) {
    // Labels a failure with the date as one number, such as 18010101 for 1801-01-01.
    SCOPED_TRACE(k.date.year * 10000 + k.date.month * 100 + k.date.day);
    EXPECT_EQ(DayNumberOf(k.date), k.day);
    EXPECT_EQ(DateOfDayNumber(k.day), k.date);
  }
}

TEST(DateText, EveryDayOfFourCenturiesRoundTripsThroughItsText) {
  // The loop runs from 1800-01-01 to 2199-12-31, a full 400-year cycle of the Gregorian calendar:
  // 1800, 1900 and 2100 have no leap day, 2000 has one.
  std::int32_t previous = DayNumberOf({1799, 12, 31});
  for (std::int32_t day = previous + 1; day < DayNumberOf({2200, 1, 1}); ++day) {
    // By the count this would be 1800-12-28, three days before day 3, but its text is empty.
    if (day == 0) continue;
    const auto text = DateTextOf(day);
    ASSERT_TRUE(text.has_value()) << day;
    const DateReading reading = ReadDateText(*text);
    ASSERT_TRUE(reading.dayNumber.has_value()) << *text;
    ASSERT_EQ(*reading.dayNumber, day) << *text;
  }
}

TEST(DateText, ReadsBothFormsAndBlankAsNoDate) {
  struct Case {
    const char* text;
    std::int32_t day;
  } cases[] = {
      {"2000-01-01", 72687},
      {"01/01/2000", 72687},
      {"1/1/2000", 72687},
      {"  2000-02-29 ", 72746},
      {"02/29/2000", 72746},
      {"", 0},
      {"   ", 0},
      {"1801-01-01", 4},
  };
  for (const auto& c : cases) {
    // In the form with slashes the month comes first and may have one digit; blanks around a date
    // are ignored.
    const DateReading reading = ReadDateText(c.text);
    ASSERT_TRUE(reading.dayNumber.has_value()) << c.text << ": " << reading.problem;
    EXPECT_EQ(*reading.dayNumber, c.day) << c.text;
  }
}

TEST(DateText, RefusesTextsThatAreNoDate) {
  // 1800-12-28 is a real day, refused because its number would be 0, which means no date.
  // One-digit months and days pass only with slashes, so 2021-1-5 is refused where 1/1/2000 is
  // read.
  const char* bad[] = {"2021-02-30", "1900-02-29", "2021-13-01", "2021-00-10", "13/01/2021",  "2021-1-5",
                       "21-01-05",   "2021/01/05", "01-05-2021", "yesterday",  "2021-01-05x", "0000-01-01",
                       "1800-12-28", "20210105",   "5",          "01/05/21"};
  for (const char* text : bad) {
    const DateReading reading = ReadDateText(text);
    EXPECT_FALSE(reading.dayNumber.has_value()) << text;
    EXPECT_FALSE(reading.problem.empty()) << text;
  }
}

TEST(DateText, WritesIsoDatesEmptyForNoneAndNothingOutsideFourDigitYears) {
  // No date is an empty text that is present, unlike the missing result for a day out of range.
  EXPECT_EQ(DateTextOf(0), "");
  EXPECT_EQ(DateTextOf(4), "1801-01-01");
  EXPECT_EQ(DateTextOf(DayNumberOf({9999, 12, 31})), "9999-12-31");
  EXPECT_EQ(DateTextOf(DayNumberOf({1, 1, 1})), "0001-01-01");
  EXPECT_FALSE(DateTextOf(DayNumberOf({9999, 12, 31}) + 1).has_value());
  EXPECT_FALSE(DateTextOf(DayNumberOf({1, 1, 1}) - 1).has_value());
  EXPECT_FALSE(DateTextOf(INT32_MAX).has_value());
  EXPECT_FALSE(DateTextOf(INT32_MIN).has_value());
}

}  // namespace
}  // namespace kvd
