// The runtime's day numbers as calendar dates, and back.
//
// A day number counts days with day 4 at 1801-01-01 (so day 0 is 1800-12-28, which the
// runtime reads as "no date"; see qor::Date). The calendar is the Gregorian one extended
// backwards, so every day number has a date and every date a day number. Both functions
// are pure and safe from any thread.
#pragma once

#include <cstdint>

namespace qor {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The date of a day number (any day number, also 0 and negative ones).
CalendarDate CalendarDateOfDay(std::int64_t dayNumber);

// The day number of a date whose month is 1-12 (a day past the month's end counts on
// into the next month).
std::int64_t DayOfCalendarDate(const CalendarDate& date);

}  // namespace qor
