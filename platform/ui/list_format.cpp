#include "platform/ui/list_format.h"

#include <cctype>
#include <cstdio>

#include "platform/core/calendar.h"

namespace qor {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlign(char c) { return c == 'L' || c == 'R' || c == 'C' || c == 'D'; }

int ReadNumber(std::string_view s, std::size_t& i) {
  int n = 0;
  while (i < s.size() && IsDigit(s[i])) {
    if (n < 100000) n = n * 10 + (s[i] - '0');
    ++i;
  }
  return n;
}

// "(n)" at i: reads n and answers true; else leaves i.
bool ReadParenNumber(std::string_view s, std::size_t& i, int& n) {
  if (i >= s.size() || s[i] != '(') return false;
  std::size_t j = i + 1;
  bool negative = j < s.size() && s[j] == '-';
  if (negative) ++j;
  int value = ReadNumber(s, j);
  if (j >= s.size() || s[j] != ')') return false;
  n = negative ? -value : value;
  i = j + 1;
  return true;
}

// Skips "(...)" at i, when there is one with its closing bracket.
void SkipParens(std::string_view s, std::size_t& i) {
  if (i >= s.size() || s[i] != '(') return;
  std::size_t close = s.find(')', i);
  if (close != std::string_view::npos) i = close + 1;
}

// Appends what printf's "%0<width>d" makes of `value` ("%d" for width 0): the sign,
// zeros up to `width` characters in all, the digits. (A date column formats every row
// shown; printf would cost many times as much.)
void AppendDecimal(std::string& out, std::int64_t value, int width) {
  char digits[24];
  int count = 0;
  auto magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  for (int pad = width - count - (value < 0 ? 1 : 0); pad > 0; --pad) out += '0';
  while (count > 0) out += digits[--count];
}

std::string FormatDate(std::string_view details, std::int64_t day) {
  // `details` is what follows "@d": [0]digits[b]
  bool leadingZero = !details.empty() && details[0] == '0';
  std::size_t i = 0;
  int style = ReadNumber(details, i);
  bool blankWhenZero = details.find('b') != std::string_view::npos || details.find('B') != std::string_view::npos;
  if (day == 0 && blankWhenZero) return {};
  const CalendarDate date = CalendarDateOfDay(day);
  // mm/dd/yy (style 1) or mm/dd/yyyy, the month without its leading zero unless asked.
  std::string out;
  AppendDecimal(out, date.month, leadingZero ? 2 : 0);
  out += '/';
  AppendDecimal(out, date.day, 2);
  out += '/';
  if (style == 1) {
    AppendDecimal(out, ((date.year % 100) + 100) % 100, 2);
  } else {
    AppendDecimal(out, date.year, 4);
  }
  return out;
}

}  // namespace

std::vector<ListColumn> ParseListFormat(std::string_view s) {
  std::vector<ListColumn> columns;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!IsDigit(s[i])) break;  // every column starts with its width
    ListColumn col;
    col.width = ReadNumber(s, i);
    if (i < s.size() && IsAlign(s[i])) {
      col.align = s[i++];
      ReadParenNumber(s, i, col.indent);
    }
    col.headerAlign = col.align;
    col.headerIndent = col.indent;
    bool broken = false;
    while (i < s.size() && !IsDigit(s[i])) {
      char c = s[i];
      if (c == '|') {
        col.rightDivider = true;
        ++i;
      } else if (c == 'M') {
        col.resizable = true;
        ++i;
      } else if (c == '~') {
        std::size_t close = s.find('~', i + 1);
        if (close == std::string_view::npos) {
          broken = true;
          break;
        }
        col.header = std::string(s.substr(i + 1, close - i - 1));
        i = close + 1;
        if (i < s.size() && IsAlign(s[i])) {
          col.headerAlign = s[i++];
          int indent = 0;
          col.headerIndent = ReadParenNumber(s, i, indent) ? indent : 0;
        }
      } else if (c == '@') {
        std::size_t close = s.find('@', i + 1);
        if (close == std::string_view::npos) {
          broken = true;
          break;
        }
        col.picture = std::string(s.substr(i, close - i));
        i = close + 1;
      } else if (c == '#') {
        std::size_t close = s.find('#', i + 1);
        if (close == std::string_view::npos) {
          broken = true;
          break;
        }
        i = close + 1;
      } else {
        ++i;  // a flag this runtime does not present, with its arguments
        SkipParens(s, i);
      }
    }
    columns.push_back(std::move(col));
    if (broken) break;
  }
  return columns;
}

std::string FormatPicture(std::string_view picture, const FieldRef& value) {
  if (value.empty()) return {};
  if (picture.size() >= 2 && picture[0] == '@') {
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[1])));
    std::string_view details = picture.substr(2);
    if (kind == 's') {
      std::size_t i = 0;
      int length = ReadNumber(details, i);
      std::string text = value.text();
      if (i > 0 && text.size() > static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
      return text;
    }
    if (kind == 'd') return FormatDate(details, value.integer());
    if (kind == 'n') return value.isNumeric() ? std::to_string(value.integer()) : value.text();
  }
  return value.text();
}

}  // namespace qor
