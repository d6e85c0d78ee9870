#include "tests/qt/qt_fixture.h"

#include <memory>

#include "resources/window_resources.h"

namespace qor::testing {

namespace {

// One QApplication for the whole test program: made before the first case, deleted
// after the last (a QtBackend only makes one when there is none). A case that ends the
// process (HALT) leaves it alone: Qt must not be torn down by the exit handlers.
QApplication* gApplication = nullptr;

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    gApplication = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete gApplication;
    gApplication = nullptr;
  }
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

void DropTestApplication() {
  delete gApplication;
  gApplication = nullptr;
}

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
