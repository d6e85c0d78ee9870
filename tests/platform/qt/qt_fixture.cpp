#include "tests/platform/qt/qt_fixture.h"

#include <memory>

#include "resources/window_resources.h"
#include "tests/support/qt_application.h"

namespace qor::testing {

namespace {

// A case that ends the process (HALT) leaves the application alone: Qt must not be torn
// down by the exit handlers.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment = QtApplicationEnvironment::Install("qt_tests");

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
  QObject watchdogScope;  // the watchdog ends with this loop
  QTimer::singleShot(10000, &watchdogScope, [this] {
    timedOut_ = true;
    POST(event::CloseWindow);
  });
  return RecordEventLoop(decide);
}

}  // namespace qor::testing
