// The rules by which a window resizer places and sizes a control, and the default rules
// of the application strategies.
#pragma once

#include <cstdint>

#include "windows/resizer_records.h"

namespace quillet {

// The application strategy of a window resizer (APPSTRATEGY): it chooses every recorded
// control's default rules by the control's type. The numbers are the strategies' own.
enum class ResizeStrategy : std::uint8_t {
  None = 0,        // every control's rules are 0 (as any other number not named here)
  Anchored = 1,    // buttons keep their size and their nearest edges; entries keep their height
  Stretching = 2,  // as Anchored, and lists, boxes and sheets stretch; parents are derived
};

// Size rule bits (RESIZESTRATEGY); 0 scales width and height.
inline constexpr std::uint16_t kKeepWidth = 1;
inline constexpr std::uint16_t kKeepHeight = 2;
inline constexpr std::uint16_t kStretchRight =
    4;  // keep the distance to the parent's right edge (overrides kKeepWidth)
inline constexpr std::uint16_t kStretchDown =
    8;  // keep the distance to the parent's bottom edge (overrides kKeepHeight)

// Placement rule of one axis (POSITIONALSTRATEGY: horizontal in the low byte, vertical
// in the high byte). Any other value is proportional.
inline constexpr std::uint8_t kPlaceProportional = 0;  // scale the position
inline constexpr std::uint8_t kPlaceAbsolute = 1;      // keep the recorded absolute position
inline constexpr std::uint8_t kPlaceFromFarEdge = 2;   // keep the distance to the parent's right (bottom) edge
inline constexpr std::uint8_t kPlaceFromNearEdge = 3;  // keep the distance from the parent's left (top) edge
inline constexpr std::uint8_t kPlaceFromCentre = 4;    // keep the offset from the parent's centre
inline constexpr std::uint8_t kPlaceNearestEdge = 5;   // 3 or 2, whichever edge is nearer

constexpr std::uint16_t PlaceRule(std::uint8_t horizontal, std::uint8_t vertical) {
  return static_cast<std::uint16_t>(horizontal + vertical * 256);
}

// The default size and placement rules for a control of `type` under application
// strategy `strategy` (Anchored and Stretching have tables; any other strategy gives 0
// and 0).
std::uint16_t DefaultSizeRuleFor(std::int32_t type, ResizeStrategy strategy);
std::uint16_t DefaultPlaceRuleFor(std::int32_t type, ResizeStrategy strategy);

// The new rectangle of a control recorded at `recorded`, whose parent was recorded at
// `oldParent` and is now at `newParent`, by placement rule `place` and size rule `size`.
// Ratios are the parent's new size over its recorded size, to four decimal places (1
// for a recorded size of 0); see Decimal4 for the rounding.
ResizerRect PlaceByRules(std::uint16_t place, std::uint16_t size, const ResizerRect& oldParent,
                         const ResizerRect& newParent, const ResizerRect& recorded);

}  // namespace quillet
