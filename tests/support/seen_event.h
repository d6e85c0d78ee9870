// What one runtime event looked like when a test's event loop saw it: the tests of the
// window services and of both backends record these and compare them with what a person's
// input should have produced.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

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

// Runs one event loop on the calling thread's target window. `decide` sees each event
// and answers the EndEventLoop mode (default 0). Returns every event seen, in order.
inline std::vector<SeenEvent> RecordEventLoop(const std::function<int(const SeenEvent&)>& decide = {}) {
  std::vector<SeenEvent> seen;
  if (!StartEventLoop()) return seen;
  do {
    seen.push_back(Current());
  } while (!EndEventLoop(decide ? decide(seen.back()) : 0));
  return seen;
}

// The events of `seen` whose number is `event`.
inline std::vector<SeenEvent> EventsOf(const std::vector<SeenEvent>& seen, int event) {
  std::vector<SeenEvent> found;
  for (const SeenEvent& e : seen)
    if (e.event == event) found.push_back(e);
  return found;
}

}  // namespace qor::testing
