/*
 * Turns a control's recorded rectangle into its new one when its parent has changed, and supplies
 * default rules by control type. PlaceByRules splits the two packed rule words into one set of
 * rules per axis, runs PlaceSpan once across and once down, and joins the two spans. The default
 * functions answer in the same packing, so their results can be passed to PlaceByRules as they
 * are. No state is kept between calls.
 */
#include "windows/resizer_rules.h"

#include "windows/resizer_decimal.h"

namespace quillet {
namespace {

bool IsOneOf(std::int32_t type, std::initializer_list<std::int32_t> types) {
  for (std::int32_t t : types) {
    if (t == type) return true;
  }
  return false;
}

// One axis of a rectangle: where it starts and how long it is.
struct Span {
  std::int64_t start = 0;
  std::int64_t length = 0;
};

// When both flags are set, stretch decides the final length, but keepLength still decides whether
// distances are scaled.
struct AxisRules {
  std::uint8_t place = kPlaceProportional;
  bool keepLength = false;
  bool stretch = false;
};

// Places one axis of a control (r) from its parent's recorded (p) and new (q) spans.
Span PlaceSpan(AxisRules rules, Span p, Span q, Span r) {
  const Decimal4 ratio = Decimal4::Ratio(q.length, p.length);
  const std::int64_t offset = r.start - p.start;             // from the parent's recorded near edge
  const std::int64_t farGap = p.length - offset - r.length;  // from the control's far edge to the parent's

  Span placed;
  placed.length = rules.keepLength ? r.length : (ratio * r.length).ToInt32();

  std::uint8_t place = rules.place;
  // In a parent of length 200, a control at offset 150 with length 40 has a far gap of 10, so the
  // far edge is used. Equal distances also choose the far edge.
  if (place == kPlaceNearestEdge) place = offset < farGap ? kPlaceFromNearEdge : kPlaceFromFarEdge;
  // Distances measured across the parent scale with it, unless the control's length is kept.
  const auto distance = [&](std::int64_t d) { return rules.keepLength ? Decimal4::Of(d) : ratio * d; };
  switch (place) {
    case kPlaceAbsolute: placed.start = r.start; break;
    case kPlaceFromFarEdge:
      // For a parent growing from 200 to 300 and a control at 150 with length 40: kept, it starts
      // at 300 - 50 = 250; scaled, at 300 - 75 = 225 with length 60.
      placed.start = (Decimal4::Of(q.start + q.length) - distance(p.length - offset)).ToInt32();
      break;
    // The offset stays unscaled here even when the length is scaled.
    case kPlaceFromNearEdge: placed.start = q.start + offset; break;
    case kPlaceFromCentre:
      placed.start = (Decimal4::Of(q.start) + Decimal4::HalfOf(q.length) + distance(offset - p.length / 2)).ToInt32();
      break;
    default: placed.start = (Decimal4::Of(q.start) + ratio * offset).ToInt32(); break;
  }
  // Needs the final start, so it must follow the switch. Offset 20 and length 150 in a parent
  // growing from 200 to 300 leave a gap of 30, giving 300 - 30 - 20 = 250.
  if (rules.stretch) placed.length = (q.start + q.length) - farGap - placed.start;
  return placed;
}

std::int32_t Clamp32(std::int64_t value) { return Decimal4::Of(value).ToInt32(); }

}  // namespace

std::uint16_t DefaultSizeRuleFor(std::int32_t type, ResizeStrategy strategy) {
  if (strategy != ResizeStrategy::Anchored && strategy != ResizeStrategy::Stretching) return 0;
  // Types 12 and 21 keep their size like type 9, but DefaultPlaceRuleFor gives them 0, so their
  // position scales.
  if (type == 9 || IsOneOf(type, {12, 21})) return kKeepWidth | kKeepHeight;
  if (IsOneOf(type, {8, 15, 16, 34}) || (strategy == ResizeStrategy::Stretching && type == 10)) return kKeepHeight;
  if (strategy == ResizeStrategy::Stretching && IsOneOf(type, {3, 4, 11, 13, 14, 37, 39}))
    return kStretchRight | kStretchDown;
  return 0;
}

std::uint16_t DefaultPlaceRuleFor(std::int32_t type, ResizeStrategy strategy) {
  if (strategy != ResizeStrategy::Anchored && strategy != ResizeStrategy::Stretching) return 0;
  if (type == 9) return PlaceRule(kPlaceNearestEdge, kPlaceNearestEdge);
  if (strategy == ResizeStrategy::Stretching && IsOneOf(type, {8, 10, 15, 16, 34}))
    return PlaceRule(kPlaceProportional, kPlaceFromNearEdge);
  if (strategy == ResizeStrategy::Stretching && IsOneOf(type, {3, 4, 11, 13, 14, 37, 39}))
    return PlaceRule(kPlaceFromNearEdge, kPlaceFromNearEdge);
  return 0;
}

ResizerRect PlaceByRules(std::uint16_t place, std::uint16_t size, const ResizerRect& oldParent,
                         const ResizerRect& newParent, const ResizerRect& recorded) {
  // A place word of 768 is 0x0300: proportional across (0), from the near edge down (3).
  const AxisRules horizontal{static_cast<std::uint8_t>(place & 0xFF), (size & kKeepWidth) != 0,
                             (size & kStretchRight) != 0};
  const AxisRules vertical{static_cast<std::uint8_t>(place >> 8), (size & kKeepHeight) != 0,
                           (size & kStretchDown) != 0};
  const Span x = PlaceSpan(horizontal, {oldParent.XPOS, oldParent.WIDTH}, {newParent.XPOS, newParent.WIDTH},
                           {recorded.XPOS, recorded.WIDTH});
  const Span y = PlaceSpan(vertical, {oldParent.YPOS, oldParent.HEIGHT}, {newParent.YPOS, newParent.HEIGHT},
                           {recorded.YPOS, recorded.HEIGHT});
  return {Clamp32(x.start), Clamp32(y.start), Clamp32(x.length), Clamp32(y.length)};
}

}  // namespace quillet
