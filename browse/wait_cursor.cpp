/*
 * A per-thread depth count lets only the steps 0 to 1 and 1 to 0 touch the cursor.
 */
#include "browse/wait_cursor.h"

#include <string_view>

#include "platform/ui/controls.h"

namespace quillet {

namespace {

thread_local int waitDepth = 0;

}  // namespace

WaitCursor::WaitCursor() {
  if (waitDepth++ == 0) qor::SETCURSOR(qor::cursor::Busy);
}

WaitCursor::~WaitCursor() {
  if (--waitDepth == 0) qor::SETCURSOR();
}

}  // namespace quillet
