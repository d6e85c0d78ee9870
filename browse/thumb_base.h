// ThumbBase: what a browse list asks of the scroll-thumb mapper of a sort order.
//
// A thumb maps between values of a sort order's free key component (a text field such
// as a last name) and scroll-bar positions 1 to 100, because a browse list that holds
// only one page cannot place its thumb by row numbers. The browse list holds a thumb per
// sort order (BrowseSortOrder::THUMB) without owning it; it asks for bounds when the
// thumb needs them, for a value when the user drags the thumb, for a position when it
// places the thumb, and tears the thumb's tables down with its own Teardown.
//
// The operations below are the thumb's table of virtual operations in slot order; the
// thumb classes (Thumb with its option flags, StringThumb doing the work) derive from
// this class and keep that order. All calls come from the window's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/field_ref.h"

namespace quillet {

class ThumbBase {
 public:
  ThumbBase() = default;
  ThumbBase(const ThumbBase&) = delete;
  ThumbBase& operator=(const ThumbBase&) = delete;
  virtual ~ThumbBase() = default;

  // The thumb position (1 to 100) of `value`.
  virtual std::uint8_t PercentFor(const qor::FieldRef& value) = 0;
  // The value that stands for thumb position `position` (0 to 100).
  virtual std::string ValueAt(std::uint8_t position) = 0;
  // Releases the thumb's own tables; called by the browse list's Teardown.
  virtual void Teardown() = 0;
  // Takes the free-component values of the first (low) and last (high) record of the
  // view in the current order.
  virtual void SetBounds(const qor::FieldRef& low, const qor::FieldRef& high) = 0;
  // True when the thumb maps through the view's first and last values and needs
  // SetBounds before PercentFor and ValueAt mean anything.
  virtual bool NeedsBounds() = 0;
};

}  // namespace quillet
