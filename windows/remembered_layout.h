// RememberedLayout: a window's size and position and its list's column widths, kept for
// the person between runs of the program.
//
// Keep writes them to the person's settings (qor user settings, desktop.h: never the
// working folder) under a section of the window's own; Restore gives them back to the
// window the next time it opens, but only what is whole and still fits:
//   - the window's size and position when it is no smaller than the window's minimum
//     size and lies wholly on one of the desktop's screens at that position;
//   - the column widths when there is one for each column of the list, each a number
//     from 0 to kMaxColumnWidth;
//   - the list's font size (the person may zoom the list) when it is a number from
//     kMinFontSize to kMaxFontSize.
// Settings that cannot be read as such (edited by hand, from another version) are left
// alone: the window opens as it was designed. Forget removes the section.
//
// Texts in the settings, window units of the window's font:
//   window   "x,y,width,height" (x and y its place on the screen)
//   columns  "w1,w2,...,wn"
//   listfont "size" (points)
//
// Acts on the calling thread's target window (SETTARGET). Not thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_types.h"
#include "platform/ui/geometry.h"

namespace quillet {

class RememberedLayout {
 public:
  // The widest column a kept width may give, in window units.
  static constexpr int kMaxColumnWidth = 4000;
  // The smallest and largest font size of a list, in points.
  static constexpr int kMinFontSize = 6;
  static constexpr int kMaxFontSize = 36;

  explicit RememberedLayout(std::string section) : section_(std::move(section)) {}

  // Gives the target window its kept size and position, and `list` (0: none) its kept
  // font size and column widths, as far as they are whole and fit (see above). Answers
  // whether the window's size or position, or the list's font, changed.
  bool Restore(qor::ControlId list) const;
  // Keeps the target window's size and position, and the font size and column widths of
  // `list` (0: none).
  void Keep(qor::ControlId list) const;
  // Forgets everything kept under the section.
  void Forget() const;

  // The numbers of a kept text ("1,2,3"); nullopt unless it is exactly `count` integers
  // (any count when `count` is 0) separated by commas.
  static std::optional<std::vector<std::int32_t>> ParseNumbers(std::string_view text, std::size_t count = 0);

 private:
  std::string section_;
};

}  // namespace quillet
