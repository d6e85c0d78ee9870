#include "tests/qt/qt_fixture.h"

#include <memory>

#include "resources/window_resources.h"
#include "tests/support/qt_application.h"

namespace qor::testing {

namespace {

// A case that ends the process (HALT) leaves the application alone: Qt must not be torn
// down by the exit handlers.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    QtApplicationEnvironment::Install("qt_tests");

}  // namespace

void DropTestApplication() { QtApplicationEnvironment::Drop(); }

void QtTest::SetUp() {
  scope_ = std::make_unique<QObject>();
  ResetWindowServices();
  auto backend = std::make_unique<qt::QtBackend>();
  backend_ = backend.get();
  backend_->setHaltThrows(true);
  UseBackend(std::move(backend));
  quillet::RegisterWindowResources();
}

void QtTest::TearDown() {
  scope_.reset();
  ResetWindowServices();
  UseBackend(nullptr);  // the Qt backend goes, with every widget it made
  backend_ = nullptr;
}

std::vector<SeenEvent> QtTest::RunLoop(const std::function<int(const SeenEvent&)>& decide) {
  std::vector<SeenEvent> seen;
  QObject watchdogScope;  // the watchdog ends with this loop
  QTimer::singleShot(10000, &watchdogScope, [this] {
    timedOut_ = true;
    POST(event::CloseWindow);
  });
  if (!StartEventLoop()) return seen;
  do {
    seen.push_back(Current());
  } while (!EndEventLoop(decide ? decide(seen.back()) : 0));
  return seen;
}

std::vector<SeenEvent> EventsOf(const std::vector<SeenEvent>& seen, int event) {
  std::vector<SeenEvent> found;
  for (const SeenEvent& e : seen)
    if (e.event == event) found.push_back(e);
  return found;
}

}  // namespace qor::testing
