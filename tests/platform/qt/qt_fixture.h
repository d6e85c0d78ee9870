// The fixture of the Qt backend's tests: one QApplication for the test program, a fresh
// QtBackend for every case, a loop runner that records each event, and helpers that act
// as the person would once the runtime waits for input.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/windows.h"
#include "tests/support/seen_event.h"

namespace qor::testing {

class QtTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  qt::QtBackend& backend() { return *backend_; }

  // Runs `action` the next time Qt processes events: when the runtime waits for input,
  // or inside a message box or popup menu. Actions still pending when the case ends are
  // dropped.
  void Later(std::function<void()> action) { QTimer::singleShot(0, scope_.get(), std::move(action)); }

  // Runs one event loop on the target window. `decide` sees each event and answers the
  // EndEventLoop mode (default 0). A loop still running after 10 s gets event 513, so a
  // broken case fails instead of hanging. Returns every event seen, in order.
  std::vector<SeenEvent> RunLoop(const std::function<int(const SeenEvent&)>& decide = {});
  bool timedOut() const { return timedOut_; }

 private:
  qt::QtBackend* backend_ = nullptr;
  std::unique_ptr<QObject> scope_;
  bool timedOut_ = false;
};

// Deletes the test program's QApplication (for a case that then lets a QtBackend make its
// own, in a child process of a death test).
void DropTestApplication();

}  // namespace qor::testing
