// Fonts and window units on Qt.
//
// A runtime font names a typeface, a size in points and a style: the weight (100..900)
// in the low 12 bits, plus kItalic, kUnderline and kStrikeOut. Typefaces that Windows
// programs name but a Debian desktop lacks are replaced by their metric twins from
// fonts-liberation (Arial by Liberation Sans, Times New Roman by Liberation Serif,
// Courier New by Liberation Mono), so texts keep their widths.
//
// Window units are dialog units of the window's font, measured as Windows measures its
// dialog base units: the average character width is the width of "A".."Z" "a".."z"
// divided by 52 and rounded, the height is the font's line height. A horizontal unit is
// a quarter of that width, a vertical unit an eighth of that height.
//
// Everything here must run on the GUI thread (Qt's font database lives there).
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QRect>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/ui/geometry.h"

namespace qor::qt {

inline constexpr int kWeightMask = 0x0FFF;
inline constexpr int kItalic = 0x1000;
inline constexpr int kUnderline = 0x2000;
inline constexpr int kStrikeOut = 0x4000;

// The family Qt is asked for when a program names `typeface`.
QString ResolveFamily(const QString& typeface);
// The QFont of a runtime font (an empty typeface or a size of 0: Arial 8).
QFont MakeFont(const FontSpec& font);
// A runtime colour: 0x00BBGGRR, or a system colour (bit 31 set, list_format.h
// kSystemColor) taken from `palette`; none for -1 and for system colours it does not know.
std::optional<QColor> RuntimeColor(int value, const QPalette& palette);
// The text colour of a runtime font, none for -1.
std::optional<QColor> FontColor(const FontSpec& font);

// Converts between the window units of one font and pixels. Rounds to the nearest pixel
// or unit; a rectangle's edges are converted one by one, so neighbouring controls stay
// neighbours.
class WindowUnits {
 public:
  // Measures `windowFont`.
  explicit WindowUnits(const FontSpec& windowFont);
  WindowUnits(int averageCharWidth, int charHeight);

  int averageCharWidth() const { return charWidth_; }
  int charHeight() const { return charHeight_; }

  int toPixelsX(int units) const;
  int toPixelsY(int units) const;
  int toUnitsX(int pixels) const;
  int toUnitsY(int pixels) const;
  // Units that hold `pixels` completely (rounded up): for measured texts.
  int toUnitsXCeil(int pixels) const;
  int toUnitsYCeil(int pixels) const;
  QRect toPixels(const Rect& rect) const;

  friend bool operator==(const WindowUnits&, const WindowUnits&) = default;

 private:
  int charWidth_ = 1;
  int charHeight_ = 1;
};

// Fonts, their metrics and their window units, made once per runtime font (the colour
// does not matter here).
class FontCache {
 public:
  const QFont& font(const FontSpec& wanted);
  const QFontMetrics& metrics(const FontSpec& wanted);
  const WindowUnits& units(const FontSpec& wanted);

 private:
  struct Entry {
    QFont font;
    QFontMetrics metrics;
    WindowUnits units;
  };
  Entry& entry(const FontSpec& wanted);
  std::map<std::tuple<std::string, int, int>, Entry> entries_;
};

}  // namespace qor::qt
