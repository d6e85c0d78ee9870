// The runtime's day numbers as calendar dates, and back; dates as the texts people type.
//
// A day number counts days with day 4 at 1801-01-01 (so day 0 is 1800-12-28, which the
// runtime reads as "no date"; see qor::Date). The calendar is the Gregorian one extended
// backwards, so every day number has a date and every date a day number. Both functions
// are pure and safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The years that the text forms of dates cover (four-digit years).
inline constexpr int kFirstTextYear = 1;
inline constexpr int kLastTextYear = 9999;

// True for a real date of years kFirstTextYear..kLastTextYear (February 29 only in leap
// years).
bool IsValidDate(const CalendarDate& date);

// The outcome of reading a date text: the day number, or why the text is no date.
struct DateReading {
  std::optional<std::int32_t> dayNumber;
  std::string problem;  // empty when dayNumber is set
};

// Reads a date text: "yyyy-mm-dd" or "mm/dd/yyyy" (month and day of one or two digits in
// the second form), blanks around it allowed. An empty or blank text is day 0 (no date).
// A date that is not in the calendar, or whose day number would be 0 (1800-12-28, which
// the runtime reads as no date), is a problem.
DateReading ReadDateText(std::string_view text);

}  // namespace qor
