// Dates as texts: the runtime's day numbers (day 4 is 1801-01-01, 0 is no date) to and
// from calendar dates, in the two forms kvd reads (yyyy-mm-dd and mm/dd/yyyy) and the one
// it writes (yyyy-mm-dd). The calendar is the Gregorian one, extended backwards.
// Every function here is pure and safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/calendar.h"

namespace kvd {

using qor::CalendarDate;

// The years that the text forms cover (four-digit years).
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// True for a real date of years kFirstYear..kLastYear (February 29 only in leap years).
bool IsValidDate(const CalendarDate& date);

// The day number of `date`, which must be valid.
std::int32_t DayNumberOf(const CalendarDate& date);

// The calendar date of a day number (any day number, also 0 and negative ones).
CalendarDate DateOfDayNumber(std::int32_t dayNumber);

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

// The text kvd writes for a day number: "" for 0, "yyyy-mm-dd" for a date of years
// kFirstYear..kLastYear, and for a day number outside them nullopt (no text form reads
// back as it).
std::optional<std::string> DateTextOf(std::int32_t dayNumber);

}  // namespace kvd
