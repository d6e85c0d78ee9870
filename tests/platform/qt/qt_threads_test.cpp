// A runtime thread of its own (as the toolbox runs) with the Qt backend: its window, its
// input and its message box are marshalled to the GUI thread, and what it POSTs reaches
// thread 1's loop.
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest/QTest>
#include <atomic>

#include "platform/ui/dialogs.h"
#include "platform/ui/threads.h"
#include "platform/ui/window_resource.h"
#include "tests/platform/qt/qt_fixture.h"

namespace qor::testing {
namespace {

const WindowResource& PanelResource() {
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = "QtTest$PANEL";
    r.title = "Panel";
    r.rect = {kUnchanged, kUnchanged, 120, 40};
    r.controls = {{.id = 1, .type = ctl::Button, .rect = {4, 4, 50, 14}, .text = "&Insert"},
                  {.id = 2, .type = ctl::Button, .rect = {58, 4, 50, 14}, .text = "&Change"}};
    return r;
  }();
  return resource;
}

// What the second thread saw and answered.
struct Toolbox {
  WindowId owner = 0;
  std::atomic<WindowId> window{0};
  std::atomic<int> pressed{0};
  std::atomic<int> answer{0};
};
Toolbox* gToolbox = nullptr;

// Runs on its own runtime thread: a window owned by thread 1's, whose pressed button is
// forwarded to thread 1 as event 1 of the same control, then a message box.
void RunToolbox(std::string_view, std::string_view) {
  Window w;
  if (!pwopen(w, PanelResource(), "toolbox")) return;
  OPENowned(w, Window{gToolbox->owner});
  gToolbox->window = w.number;
  if (!StartEventLoop()) return;
  int mode = 0;
  do {
    mode = 0;
    if (EVENT() == event::Accepted) {
      gToolbox->pressed = ACCEPTED();
      POST(event::Accepted, ACCEPTED(), 1);
      gToolbox->answer = MessageBox("Forwarded", "Toolbox", icon::Asterisk, button::Ok, button::Ok);
      mode = -1;
    }
  } while (!EndEventLoop(mode));
  freewindow(w);
}

class QtThreadTest : public QtTest {
 protected:
  void TearDown() override {
    QtTest::TearDown();
    gToolbox = nullptr;
  }
};

TEST_F(QtThreadTest, AWindowOfAnotherThreadIsShownOwnedTakesInputAndPostsToThreadOne) {
  Toolbox toolbox;
  gToolbox = &toolbox;
  Window main;
  ASSERT_TRUE(pwopen(main, PanelResource(), "main"));
  OPENwindow(main);
  toolbox.owner = main.number;
  QObject scope;  // ends the driving below with this case
  bool started = false, owned = false, boxShown = false;
  QString boxText;
  std::function<void()> drive = [&] {
    QWidget* panel = toolbox.window ? backend().window(toolbox.window) : nullptr;
    if (panel && panel->isVisible() && !toolbox.pressed) {
      owned = panel->windowHandle() &&
              panel->windowHandle()->transientParent() == backend().window(main.number)->windowHandle();
      QTest::mouseClick(backend().controlWidget(toolbox.window, 2), Qt::LeftButton);
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxShown = true;
      boxText = box->text();
      QTest::keyClick(box, Qt::Key_Return);
    }
    if (!toolbox.answer) QTimer::singleShot(10, &scope, drive);
  };
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!started) {
      started = true;
      START2(RunToolbox);
      Later(drive);
    }
    if (e.event == event::Accepted) return -1;
    return 0;
  });
  EXPECT_FALSE(timedOut());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (SeenEvent{event::Accepted, 2, 2, 0, 0}));
  EXPECT_EQ(toolbox.pressed, 2);
  EXPECT_TRUE(owned);
  // The second thread's message box is shown by the GUI thread while thread 1 waits.
  EXPECT_TRUE(QTest::qWaitFor([&] { return toolbox.answer != 0; }, 5000));
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(boxText, "Forwarded");
  EXPECT_EQ(toolbox.answer, button::Ok);
}

}  // namespace
}  // namespace qor::testing
