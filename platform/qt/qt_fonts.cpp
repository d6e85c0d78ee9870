/*
 * Turns runtime fonts and colours into Qt ones and converts lengths between pixels and units that
 * scale with a window's font. MakeFont() chooses a family through ResolveFamily(), WindowUnits
 * measures the resulting font, and FontCache keeps font, metrics and units together so that
 * repeated requests measure nothing again.
 */
#include "platform/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_text.h"
#include "platform/ui/list_format.h"

namespace qor::qt {

namespace {

bool Installed(const QString& family) {
  // Read once, at the first call, so fonts installed later are not noticed while the program runs.
  static const QStringList families = QFontDatabase::families();
  return families.contains(family, Qt::CaseInsensitive);
}

QString MetricTwin(const QString& typeface) {
  const QString name = typeface.trimmed().toLower();
  if (name == "arial" || name == "helvetica" || name == "ms sans serif" || name == "microsoft sans serif")
    return QStringLiteral("Liberation Sans");
  if (name == "arial narrow") return QStringLiteral("Liberation Sans Narrow");
  if (name == "times new roman" || name == "times") return QStringLiteral("Liberation Serif");
  if (name == "courier new" || name == "courier") return QStringLiteral("Liberation Mono");
  return {};
}

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// An installed typeface wins over its twin. When neither is installed the original name is
// returned, and Qt picks its own substitute.
QString ResolveFamily(const QString& typeface) {
  if (Installed(typeface)) return typeface;
  const QString twin = MetricTwin(typeface);
  return !twin.isEmpty() && Installed(twin) ? twin : typeface;
}

QFont MakeFont(const FontSpec& wanted) {
  const QString typeface = wanted.typeface.empty() ? QStringLiteral("Arial") : ToQString(wanted.typeface);
  QFont font(ResolveFamily(typeface));
  font.setPointSize(wanted.size > 0 ? wanted.size : 8);
  // Style 0x12BC holds weight 0x2BC, which is 700, plus the italic bit. A style of 0 has no usable
  // weight and becomes 400.
  const int weight = wanted.style & kWeightMask;
  font.setWeight(static_cast<QFont::Weight>(weight >= 100 && weight <= 900 ? weight : 400));
  font.setItalic((wanted.style & kItalic) != 0);
  font.setUnderline((wanted.style & kUnderline) != 0);
  font.setStrikeOut((wanted.style & kStrikeOut) != 0);
  return font;
}

std::optional<QColor> RuntimeColor(int value, const QPalette& palette) {
  if (value == -1) return std::nullopt;
  if ((value & kSystemColor) != 0) {
    // The low byte is the system colour's index; one without a case here yields no colour.
    switch (value & 0xFF) {
      case 5: return palette.color(QPalette::Base);
      case 8: return palette.color(QPalette::Text);
      case 13: return palette.color(QPalette::Highlight);
      case 14: return palette.color(QPalette::HighlightedText);
      case 15: return palette.color(QPalette::Button);
      case 16: return palette.color(QPalette::Dark);
      case 17: return palette.color(QPalette::Disabled, QPalette::Text);
      case 18: return palette.color(QPalette::ButtonText);
      case 20: return palette.color(QPalette::Light);
      case 23: return palette.color(QPalette::ToolTipText);
      case 24: return palette.color(QPalette::ToolTipBase);
      default: return std::nullopt;
    }
  }
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::optional<QColor> FontColor(const FontSpec& font) { return RuntimeColor(font.color, QGuiApplication::palette()); }

WindowUnits::WindowUnits(const FontSpec& windowFont) {
  const QFontMetrics metrics(MakeFont(windowFont));
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int alphabet = metrics.horizontalAdvance(letters);
  // Divides by 52 with rounding, in integers: 338 pixels give 13, then (13 + 1) / 2 = 7, for a
  // true average of 6.5. The minimum of 1 keeps the conversions to units from dividing by zero.
  charWidth_ = std::max(1, (alphabet / 26 + 1) / 2);
  charHeight_ = std::max(1, metrics.height());
}

WindowUnits::WindowUnits(int averageCharWidth, int charHeight)
    : charWidth_(std::max(1, averageCharWidth)), charHeight_(std::max(1, charHeight)) {}

int WindowUnits::toPixelsX(int units) const { return Rounded(units * static_cast<double>(charWidth_) / 4.0); }
int WindowUnits::toPixelsY(int units) const { return Rounded(units * static_cast<double>(charHeight_) / 8.0); }
int WindowUnits::toUnitsX(int pixels) const { return Rounded(pixels * 4.0 / charWidth_); }
int WindowUnits::toUnitsY(int pixels) const { return Rounded(pixels * 8.0 / charHeight_); }
int WindowUnits::toUnitsXCeil(int pixels) const {
  // At width 6, 41 pixels are 27.33 units and become 28. The tiny subtraction keeps floating-point
  // error from raising a whole result by one.
  return static_cast<int>(std::ceil(pixels * 4.0 / charWidth_ - 1e-9));
}
int WindowUnits::toUnitsYCeil(int pixels) const {
  return static_cast<int>(std::ceil(pixels * 8.0 / charHeight_ - 1e-9));
}

QRect WindowUnits::toPixels(const Rect& rect) const {
  const int left = toPixelsX(rect.x), top = toPixelsY(rect.y);
  // The far edge is converted, not the width. At width 7, controls at 0 and 3, each 3 units wide,
  // get edges 0, 5 and 11; rounding each width alone would give 5 and 5, a pixel short of a
  // neighbour at 6.
  const int right = toPixelsX(rect.x + rect.width), bottom = toPixelsY(rect.y + rect.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

FontCache::Entry& FontCache::entry(const FontSpec& wanted) {
  // The colour is left out, so fonts differing only in colour share an entry. Map nodes do not
  // move and none is erased here, so returned references hold as long as the cache.
  auto key = std::make_tuple(wanted.typeface, wanted.size, wanted.style);
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    QFont font = MakeFont(wanted);
    found = entries_.emplace(std::move(key), Entry{font, QFontMetrics(font), WindowUnits(wanted)}).first;
  }
  return found->second;
}

const QFont& FontCache::font(const FontSpec& wanted) { return entry(wanted).font; }
const QFontMetrics& FontCache::metrics(const FontSpec& wanted) { return entry(wanted).metrics; }
const WindowUnits& FontCache::units(const FontSpec& wanted) { return entry(wanted).units; }

}  // namespace qor::qt
