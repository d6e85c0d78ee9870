// What one runtime event looked like when a test's event loop saw it: the tests of the
// window services and of both backends record these and compare them with what a person's
// input should have produced.
#pragma once

#include <ostream>

#include "platform/ui/events.h"

namespace qor::testing {

struct SeenEvent {
  int event = 0;
  ControlId field = 0;
  ControlId accepted = 0;
  int keyCode = 0;
  int keyChar = 0;
  friend bool operator==(const SeenEvent&, const SeenEvent&) = default;
};

inline void PrintTo(const SeenEvent& e, std::ostream* os) {
  *os << "{event " << e.event << ", field " << e.field << ", accepted " << e.accepted << ", key " << e.keyCode
      << ", char " << e.keyChar << "}";
}

// The current event as a SeenEvent.
inline SeenEvent Current() { return {EVENT(), FIELD(), ACCEPTED(), KEYCODE(), KEYCHAR()}; }

}  // namespace qor::testing
