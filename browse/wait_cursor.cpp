#include "browse/wait_cursor.h"

#include <string_view>

#include "platform/ui/controls.h"

namespace quillet {

namespace {

// The runtime's busy cursor.
constexpr std::string_view kBusyCursor{"\xFF\x01\x03\x7F", 4};

thread_local int waitDepth = 0;

}  // namespace

WaitCursor::WaitCursor() {
  if (waitDepth++ == 0) qor::SETCURSOR(kBusyCursor);
}

WaitCursor::~WaitCursor() {
  if (--waitDepth == 0) qor::SETCURSOR();
}

}  // namespace quillet
