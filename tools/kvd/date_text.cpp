#include "tools/kvd/date_text.h"

#include <cstdio>

namespace kvd {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads exactly `minDigits` to `maxDigits` decimal digits from `text` at `pos`.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits) {
  int value = 0;
  std::size_t count = 0;
  while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  if (count < minDigits) return std::nullopt;
  return value;
}

// Splits a date text of the form A<sep>B<sep>C with the digit counts given.
std::optional<CalendarDate> ReadForm(std::string_view text, char separator, bool yearFirst) {
  std::size_t pos = 0;
  auto first = yearFirst ? ReadNumber(text, pos, 4, 4) : ReadNumber(text, pos, 1, 2);
  if (!first || pos >= text.size() || text[pos] != separator) return std::nullopt;
  ++pos;
  auto second = yearFirst ? ReadNumber(text, pos, 2, 2) : ReadNumber(text, pos, 1, 2);
  if (!second || pos >= text.size() || text[pos] != separator) return std::nullopt;
  ++pos;
  auto third = yearFirst ? ReadNumber(text, pos, 2, 2) : ReadNumber(text, pos, 4, 4);
  if (!third || pos != text.size()) return std::nullopt;
  if (yearFirst) return CalendarDate{*first, *second, *third};
  return CalendarDate{*third, *first, *second};
}

}  // namespace

bool IsValidDate(const CalendarDate& date) {
  return date.year >= kFirstYear && date.year <= kLastYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

std::int32_t DayNumberOf(const CalendarDate& date) { return static_cast<std::int32_t>(qor::DayOfCalendarDate(date)); }

CalendarDate DateOfDayNumber(std::int32_t dayNumber) { return qor::CalendarDateOfDay(dayNumber); }

DateReading ReadDateText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {0, {}};

  std::optional<CalendarDate> date;
  if (text.find('-') != std::string_view::npos) {
    date = ReadForm(text, '-', true);
  } else if (text.find('/') != std::string_view::npos) {
    date = ReadForm(text, '/', false);
  }
  if (!date) return {std::nullopt, "not a date of the form yyyy-mm-dd or mm/dd/yyyy"};
  if (!IsValidDate(*date)) return {std::nullopt, "no such day in the calendar"};
  const std::int32_t day = DayNumberOf(*date);
  if (day == 0) return {std::nullopt, "1800-12-28 is day 0, which means no date"};
  return {day, {}};
}

std::optional<std::string> DateTextOf(std::int32_t dayNumber) {
  if (dayNumber == 0) return std::string();
  const CalendarDate date = DateOfDayNumber(dayNumber);
  if (!IsValidDate(date)) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return std::string(text);
}

}  // namespace kvd
