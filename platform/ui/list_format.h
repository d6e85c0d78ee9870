// A list box's column format string and the display pictures of its cells.
//
// Each column is "<width><align>(<indent>)" followed by flags and parts:
//   "|"  a divider on the column's right;  "M"  the person may resize it;
//   "~header~" the header text, optionally followed by "<align>(<indent>)" for the header
//   (else the header is aligned like the data);  "@picture@" the display picture.
// Alignments: L left, R right, C centre, D decimal; the indent is in window units.
// Example: "80L(2)|M~LName~@s20@64R(2)|M~Date~C(0)@d02b@".
//
// Column n shows field n of the list's queue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_ref.h"

namespace qor {

// A colour value with this bit set names a system colour by its number (the Windows
// COLOR_ numbers: 5 window, 8 window text, 13 highlight, 14 highlighted text, 15 button
// face, 17 grey text, 18 button text).
inline constexpr std::int32_t kSystemColor = INT32_MIN;
inline constexpr std::int32_t kSystemGrayText = kSystemColor + 17;

struct ListColumn {
  int width = 0;     // window units
  char align = 'L';  // 'L', 'R', 'C', 'D'
  int indent = 0;
  char headerAlign = 'L';
  int headerIndent = 0;
  std::string header;
  std::string picture;  // e.g. "@s20", "@d02b"; empty shows the value as text
  bool rightDivider = false;
  bool resizable = false;
  // The cells' text colour (property 32296, not part of the format string): 0x00BBGGRR,
  // or a system colour's number with bit 31 set (kSystemColor + 17: grey text); -1 the
  // list's own colour.
  int textColor = -1;
  friend bool operator==(const ListColumn&, const ListColumn&) = default;
};

// The columns of a format string. Parsing stops quietly at the first part it cannot
// read; the columns before it are kept.
std::vector<ListColumn> ParseListFormat(std::string_view format);

// The display text of `value` in `picture`:
//   @sN   the text cut to N characters (trailing blanks kept up to N);
//   @dN[b] a date (day 4 = 1801-01-01): @d1 m/dd/yy, @d2 m/dd/yyyy, @d01 and @d02 with a
//          leading zero on the month; "b" blank when the day number is 0; other N as @d2;
//   @nN   a number in decimal;
//   anything else (or empty): the value's text form.
std::string FormatPicture(std::string_view picture, const FieldRef& value);

}  // namespace qor
