/*
 * Converts between day numbers and Gregorian dates with integer arithmetic, and reads typed dates
 * on top of that. Both conversions shift to years that begin in March, which puts the leap day
 * last, and split them into 400-year eras of 146097 days. ReadDateText trims blanks, picks a form
 * by its separator, checks the calendar and only then converts.
 */
#include "platform/core/calendar.h"

namespace qor {
namespace {

// H. Hinnant's civil-date algorithms count days from 1970-01-01; 1801-01-01 is day -61726
// there and day 4 here.
constexpr std::int64_t kDaysFrom1970 = -61726 - 4;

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
  // Stopping at maxDigits leaves a surplus digit unread, so the separator or end-of-text check in
  // ReadForm rejects it.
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

CalendarDate CalendarDateOfDay(std::int64_t dayNumber) {
  // Day 4 gives z = 657742: era 4, day 73354 of the era, year 200 of it, day 306 of the
  // March-based year, hence 1801-01-01.
  const std::int64_t z = dayNumber + kDaysFrom1970 + 719468;
  // Division truncates toward zero, so negative values are lowered first to round down: z = -1
  // falls in era -1.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

std::int64_t DayOfCalendarDate(const CalendarDate& date) {
  const std::int64_t y = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // March counts as month 0 and January as 10, so January 1 is day 306; must stay the inverse of
  // the month step in CalendarDateOfDay.
  const std::int64_t doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 - kDaysFrom1970;
}

bool IsValidDate(const CalendarDate& date) {
  // The month range is tested before DaysInMonth runs, because that indexes its table with month -
  // 1.
  return date.year >= kFirstTextYear && date.year <= kLastTextYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

DateReading ReadDateText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {0, {}};

  std::optional<CalendarDate> date;
  // A hyphen decides first, so a text holding both separators is read as year-first and fails.
  if (text.find('-') != std::string_view::npos) {
    date = ReadForm(text, '-', true);
  } else if (text.find('/') != std::string_view::npos) {
    date = ReadForm(text, '/', false);
  }
  if (!date) return {std::nullopt, "not a date of the form yyyy-mm-dd or mm/dd/yyyy"};
  if (!IsValidDate(*date)) return {std::nullopt, "no such day in the calendar"};
  // The narrowing is lossless: a valid year ends at 9999, about three million days.
  const std::int32_t day = static_cast<std::int32_t>(DayOfCalendarDate(*date));
  if (day == 0) return {std::nullopt, "1800-12-28 is day 0, which means no date"};
  return {day, {}};
}

}  // namespace qor
