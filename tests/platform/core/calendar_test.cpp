#include "platform/core/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qor {
namespace {

// The day number of a date by std::chrono's calendar, as a check independent of the one
// under test: day 4 is 1801-01-01.
std::int64_t ChronoDay(int year, unsigned month, unsigned day) {
  using std::chrono::sys_days;
  return (sys_days{std::chrono::year{year} / month / day} - sys_days{std::chrono::year{1801} / 1 / 1}).count() + 4;
}

TEST(Calendar, KnownDays) {
  struct Known {
    CalendarDate date;
    std::int64_t day;
  };
  const Known known[] = {
      {{1801, 1, 1}, 4},
      {{1800, 12, 28}, 0},
      {{1800, 12, 27}, -1},
      {{1801, 12, 31}, 368},
      {{1900, 2, 28}, 36221},
      {{1900, 3, 1}, 36222},
      {{2000, 1, 1}, 72687},
      {{2000, 2, 29}, 72746},
      {{1, 1, 1}, ChronoDay(1, 1, 1)},
      {{9999, 12, 31}, ChronoDay(9999, 12, 31)},
  };
  for (const Known& k : known) {
    EXPECT_EQ(DayOfCalendarDate(k.date), k.day) << k.date.year << "-" << k.date.month << "-" << k.date.day;
    EXPECT_EQ(CalendarDateOfDay(k.day), k.date) << k.day;
  }
}

TEST(Calendar, AgreesWithChronoDayByDay) {
  // Every day of 1599-2401 (leap rules of 1600, 1700, 1900, 2000 and 2400 included), both ways.
  using std::chrono::sys_days;
  using std::chrono::year_month_day;
  const sys_days first{std::chrono::year{1599} / 1 / 1}, last{std::chrono::year{2401} / 12 / 31};
  for (sys_days d = first; d <= last; d += std::chrono::days{1}) {
    const year_month_day ymd{d};
    const CalendarDate date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                            static_cast<int>(static_cast<unsigned>(ymd.day()))};
    const std::int64_t day = ChronoDay(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
    ASSERT_EQ(DayOfCalendarDate(date), day);
    ASSERT_EQ(CalendarDateOfDay(day), date);
  }
}

TEST(Calendar, ExtremeDayNumbersStayOnTheCalendar) {
  // The whole range of a stored date reads as a date with a month and day in range.
  for (std::int64_t day : {std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}}) {
    const CalendarDate date = CalendarDateOfDay(day);
    EXPECT_GE(date.month, 1);
    EXPECT_LE(date.month, 12);
    EXPECT_GE(date.day, 1);
    EXPECT_LE(date.day, 31);
    EXPECT_EQ(DayOfCalendarDate(date), day);
  }
}

}  // namespace
}  // namespace qor
