// WaitCursor: shows the runtime's busy cursor while a long browse operation runs.
//
// Scopes nest (a refill inside a sort-order switch): the first scope on a thread shows
// the busy cursor, the last one to end restores the default cursor. Per thread.
#pragma once

namespace quillet {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace quillet
