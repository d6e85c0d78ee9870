/*
 * Converts day numbers to and from dates through the runtime's calendar, and writes as text only
 * dates that pass its validity check.
 */
#include "tools/kvd/date_text.h"

#include <cstdio>

namespace kvd {

std::int32_t DayNumberOf(const CalendarDate& date) { return static_cast<std::int32_t>(qor::DayOfCalendarDate(date)); }

CalendarDate DateOfDayNumber(std::int32_t dayNumber) { return qor::CalendarDateOfDay(dayNumber); }

std::optional<std::string> DateTextOf(std::int32_t dayNumber) {
  // Caught before the conversion, which would turn 0 into a calendar date as well.
  if (dayNumber == 0) return std::string();
  const CalendarDate date = DateOfDayNumber(dayNumber);
  if (!IsValidDate(date)) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return std::string(text);
}

}  // namespace kvd
