// The headless session a test runs its windows in: a fresh headless backend (nothing is
// shown; input, message boxes and popups come from its scripts, headless_backend.h) with
// the windows the test opens registered, from a clean state of the window services.
//
// Calling order: StartHeadlessSession in a fixture's SetUp (or again between the cases of
// a table, for a fresh script and fresh records), EndHeadlessSession in its TearDown, after
// whatever of the test's own must end while its windows still exist. Thread 1 only.
#pragma once

#include <chrono>
#include <optional>

#include "platform/ui/backend.h"
#include "platform/ui/headless_backend.h"

namespace qor::testing {

struct HeadlessSessionOptions {
  // How long a loop waits for a step of the script before HeadlessStall fails the test;
  // none: the backend's own default.
  std::optional<std::chrono::milliseconds> stall;
  // Registers the window resources the test opens: quillet::RegisterWindowResources for the
  // program's own windows, or a test's own registrar; none registers nothing.
  void (*windows)() = nullptr;
};

// Returns the window services to their state at start, installs a fresh headless backend
// as `options` say and answers it; the reference stays valid until the next session.
inline HeadlessBackend& StartHeadlessSession(const HeadlessSessionOptions& options = {}) {
  HeadlessBackend& backend = UseHeadlessBackend();
  if (options.stall) backend.setStallTimeout(*options.stall);
  if (options.windows != nullptr) options.windows();
  return backend;
}

// Ends the session: every loop, thread and window of it released (ResetWindowServices).
inline void EndHeadlessSession() { ResetWindowServices(); }

}  // namespace qor::testing
