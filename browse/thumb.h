// Thumb: the base of the scroll-thumb mappers; it holds only their option flags.
//
// A thumb maps values of a sort order's free key component to scroll-bar positions
// 1 to 100 and back (see ThumbBase for what the browse list asks). This class keeps the
// option bits that every mapper reads; StringThumb (string_thumb.h) does the mapping.
// Constructed zero by its owner (the window procedure), set up before the browse list is
// given it, used on the window's thread only.
#pragma once

#include <cstdint>

#include "browse/thumb_base.h"

namespace quillet {

// The option bits of Thumb::CONTROLS.
namespace thumb_option {
inline constexpr std::uint8_t Letters = 1;      // run-time alphabet includes letters
inline constexpr std::uint8_t Punctuation = 2;  // run-time alphabet includes the punctuation set
inline constexpr std::uint8_t Digits = 4;       // run-time alphabet includes "0" to "9"
inline constexpr std::uint8_t MixedCase = 8;    // lower-case letters count; values are compared as they are
inline constexpr std::uint8_t Descending = 16;  // the order runs from high to low: positions are mirrored
}  // namespace thumb_option

class Thumb : public ThumbBase {
 public:
  // Stores the option bits (thumb_option::). Reports nothing.
  void Setup(std::uint8_t flags);

  std::uint8_t CONTROLS = 0;  // thumb_option bits
};

}  // namespace quillet
