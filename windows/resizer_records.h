// The records a window resizer keeps: rectangles, the recorded window, one entry per
// recorded control and one per computed move.
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"
#include "platform/core/record_layout.h"
#include "platform/ui/geometry.h"

namespace quillet {

// A rectangle in window units; for controls the position is relative to the window.
struct ResizerRect {
  std::int32_t XPOS = 0;
  std::int32_t YPOS = 0;
  std::int32_t WIDTH = 0;
  std::int32_t HEIGHT = 0;
  friend bool operator==(const ResizerRect&, const ResizerRect&) = default;
};

// The window as CaptureLayout recorded it.
struct ResizerWindow {
  std::int32_t XPOS = 0;
  std::int32_t YPOS = 0;
  std::int32_t WIDTH = 0;
  std::int32_t HEIGHT = 0;
  std::uint8_t MAXIMIZED = 0;
  std::uint8_t ICONIZED = 0;
};

// A record of CONTROLQUEUE, kept in ID order.
struct ResizerControl {
  std::int32_t ID = 0;                   // control number (the key)
  std::int32_t TYPE = 0;                 // control type; a drop-down list is recorded as 8
  std::uint8_t HASCHILDREN = 0;          // another entry names this control as its parent
  std::uint16_t POSITIONALSTRATEGY = 0;  // placement rule: low byte horizontal, high byte vertical
  std::uint16_t RESIZESTRATEGY = 0;      // size rule bits (kKeepWidth ...)
  ResizerRect POS;                       // the recorded rectangle
  std::int32_t PARENTID = 0;             // 0: the window
};

// A record of RESIZELIST: one control's move in the current relayout.
struct ResizerMove {
  std::int32_t PRIORITY = 0;  // order of the moves when they are not deferred
  std::int32_t CONTROLID = 0;
  std::int32_t TYPE = 0;
  ResizerRect BEFORE;  // where the control was
  ResizerRect AFTER;   // where it goes
};

// Field layouts for the two queues; field 1 is the key (ID, PRIORITY).
const qor::RecordLayout& ResizerControlLayout();
const qor::RecordLayout& ResizerMoveLayout();

// The rectangle the runtime answers (GetPosition), as the resizer records it.
inline ResizerRect FromRect(const qor::Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace quillet
