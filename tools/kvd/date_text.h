// Dates as texts: the runtime's day numbers (day 4 is 1801-01-01, 0 is no date) to and
// from calendar dates, in the two forms kvd reads (yyyy-mm-dd and mm/dd/yyyy, read by the
// runtime's ReadDateText) and the one it writes (yyyy-mm-dd). The calendar is the Gregorian
// one, extended backwards. Every function here is pure and safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/calendar.h"

namespace kvd {

using qor::CalendarDate;

// The years that the text forms cover (four-digit years).
inline constexpr int kFirstYear = qor::kFirstTextYear;
inline constexpr int kLastYear = qor::kLastTextYear;

// True for a real date of years kFirstYear..kLastYear (February 29 only in leap years).
using qor::IsValidDate;

// The day number of `date`, which must be valid.
std::int32_t DayNumberOf(const CalendarDate& date);

// The calendar date of a day number (any day number, also 0 and negative ones).
CalendarDate DateOfDayNumber(std::int32_t dayNumber);

// Reading a date text is the runtime's (calendar.h): "yyyy-mm-dd" or "mm/dd/yyyy", blank
// for no date, with the reason when the text is no date.
using qor::DateReading;
using qor::ReadDateText;

// The text kvd writes for a day number: "" for 0, "yyyy-mm-dd" for a date of years
// kFirstYear..kLastYear, and for a day number outside them nullopt (no text form reads
// back as it).
std::optional<std::string> DateTextOf(std::int32_t dayNumber);

}  // namespace kvd
