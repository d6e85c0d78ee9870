// Shapes shared by the window services and their backends: rectangles in window units,
// fonts, and the identity of a window.
//
// Window units are dialog units of the window's font: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its height. Every
// position and size the runtime stores or answers is in these units; only a backend
// converts them to pixels.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace qor {

// A runtime window's number: unique for the whole run, never reused, 0 for none.
using WindowId = std::int32_t;

// "Leave this coordinate as it is" in SETPOSITION (the runtime's 0x80000000).
inline constexpr std::int32_t kUnchanged = std::numeric_limits<std::int32_t>::min();

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A font as the runtime names it. An empty typeface or a size of 0 means "the window's
// font" for a control and "the default font" (Arial 8, weight 400) for a window; a
// style of 0 means weight 400; a colour of -1 means the default colour.
struct FontSpec {
  std::string typeface;
  std::int32_t size = 0;    // points
  std::int32_t style = 0;   // weight 100..900, plus the runtime's italic/underline/strike bits
  std::int32_t color = -1;  // 0x00BBGGRR, or -1
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

}  // namespace qor
