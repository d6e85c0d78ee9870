// What the desktop gives the windows on Qt: the file chooser (the folder it starts in, the
// data files it offers, a name typed, Cancel), and files dropped on a window, each opened
// by a new process while the window stays as it is.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_help_window.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "resources/key_help.h"
#include "resources/window_resources.h"
#include "tests/platform/qt/qt_fixture.h"
#include "tests/support/shown_file_chooser.h"
#include "tests/support/temp_folder.h"

namespace qor::testing {
namespace {

namespace fs = std::filesystem;

// Checks the runtime's file chooser and its handling of dropped files by giving real Qt input to
// real windows. The calls under test block, so the input is queued first with Later and runs
// inside the event loop they start; locals captured by reference carry what it saw to the checks
// after the call. The fixture lays out a temporary folder before each case, and Choose also
// rejects a chooser that its action left open. The window cases end their loop by posting
// CloseWindow.
void Touch(const std::string& path) { std::ofstream(path).put('\n'); }

class QtDesktopTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    fs::create_directory(folder_.path() / "files");
    Touch(file("files/people.kvd"));
    Touch(file("files/notes.txt"));
    Touch(file("elsewhere.kvd"));
  }
  std::string file(const std::string& name) const { return folder_.file(name); }
  // The two recent files differ on disk: SetUp makes elsewhere.kvd, outside the starting folder,
  // while gone.kvd is not created and so must not be offered.
  FileChoice Choice() const {
    return {"Open a Data File", "Quillet data files", ".kvd", file("files"), {file("elsewhere.kvd"), file("gone.kvd")}};
  }
  // Runs the chooser; `act` is given it once it is shown.
  std::string Choose(const FileChoice& choice, std::function<void(QFileDialog*)> act) {
    // Queued before ChooseFile blocks below, or nothing would answer the chooser. The copy of
    // `act` keeps the queued action from referring to a parameter that is gone.
    Later([act] {
      QFileDialog* chooser = ShownFileChooser();
      ASSERT_NE(chooser, nullptr);
      act(chooser);
      if (chooser->isVisible()) chooser->reject();  // a broken case ends instead of hanging
    });
    return ChooseFile(choice);
  }

  TempFolder folder_;
};

TEST_F(QtDesktopTest, TheChooserStartsInTheFolderAndOffersDataFilesAndTheRecentOnes) {
  QString folder, title;
  QStringList filters, recent;
  const std::string chosen = Choose(Choice(), [&](QFileDialog* chooser) {
    folder = chooser->directory().absolutePath();
    title = chooser->windowTitle();
    filters = chooser->nameFilters();
    auto* list = chooser->findChild<QListWidget*>(qt::kRecentFilesList);
    // A failed ASSERT leaves just this lambda; Choose then rejects the chooser if it is still in
    // sight, so the case ends.
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < list->count(); ++row) recent << list->item(row)->text();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);  // Enter on a recent file opens it
  });
  EXPECT_EQ(title, "Open a Data File");
  EXPECT_EQ(folder.toStdString(), file("files"));
  EXPECT_EQ(filters, QStringList{"Quillet data files (*.kvd)"});
  EXPECT_EQ(recent, QStringList{QString::fromStdString(file("elsewhere.kvd"))}) << "a file that is gone is not offered";
  EXPECT_EQ(chosen, file("elsewhere.kvd"));
}

struct ChooserCase {
  const char* name;
  const char* typed;   // into the file name, then Enter; nullptr: Esc
  const char* chosen;  // below the temporary folder; "" nothing
};

TEST_F(QtDesktopTest, ANameTypedIsChosenAndEscChoosesNothing) {
  const ChooserCase cases[] = {
      {"a file of the folder", "people.kvd", "files/people.kvd"},
      {"Esc", nullptr, ""},
  };
  for (const ChooserCase& c : cases) {
    const std::string chosen = Choose(Choice(), [&](QFileDialog* chooser) {
      // This is the name Qt gives the file name field inside its own, non-native dialog, so the
      // case needs that dialog.
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      if (c.typed == nullptr) {
        QTest::keyClick(name, Qt::Key_Escape);
        return;
      }
      QTest::keyClicks(name, c.typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    // The typed name counts from the folder shown, so people.kvd must give files/people.kvd below
    // the temporary folder. An empty `chosen` is compared as it stands, without file().
    EXPECT_EQ(chosen, *c.chosen ? file(c.chosen) : "") << c.name;
  }
}

TEST_F(QtDesktopTest, AFolderThatIsGoneStartsTheChooserAtHome) {
  FileChoice choice = Choice();
  choice.folder = file("gone");
  QString folder;
  Choose(choice, [&](QFileDialog* chooser) { folder = chooser->directory().absolutePath(); });
  EXPECT_EQ(folder, QDir::homePath());
}

// The drop's command writes its arguments beside the file dropped, so the test sees what
// the new process was given; the window it was dropped on stays.
TEST_F(QtDesktopTest, ADroppedDataFileOpensInANewProcessAndOtherFilesAreRefused) {
  // The shell takes the words after its script as $0, $1 and so on. --edit becomes $0 and the
  // dropped path, added at the end, $1, so people.kvd leaves people.kvd.opened holding --edit.
  OpenDroppedFilesWith({".kvd", {"/bin/sh", "-c", "printf '%s' \"$0\" > \"$1.opened\"", "--edit"}});
  Window w;
  ASSERT_TRUE(pwopen(w, quillet::kBrowseWindow, "QUICKWINDOW"));
  OPENwindow(w);
  bool refused = false, accepted = false, opened = false, stays = false;
  RunLoop([&](const SeenEvent&) {
    // Queued at every event, so it can run more than once: with no widget yet it does nothing, and
    // once a drop was answered later runs stop at `opened`.
    Later([&] {
      QWidget* window = backend().window(w.number);
      if (window == nullptr || opened) return;
      const auto drag = [&](const std::vector<std::string>& files) {
        // The Qt events below keep a plain pointer to this data and do not own it, so the caller
        // holds the result until its last event has been sent.
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(file(f)));
        data->setUrls(urls);
        return data;
      };
      const auto text = drag({"files/notes.txt"});
      QDragEnterEvent notData(QPoint(10, 10), Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window, &notData);
      refused = !notData.isAccepted();

      // One data file among others is enough for the drag to be taken; the text file must then be
      // left out, which the check for notes.txt.opened shows.
      const auto both = drag({"files/people.kvd", "files/notes.txt"});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, both.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window, &enter);
      accepted = enter.isAccepted();
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, both.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window, &drop);
      // The command runs in its own process and answers by the file it makes, so events are
      // processed for up to 5 s until that file is there.
      opened = QTest::qWaitFor([&] { return fs::exists(file("files/people.kvd.opened")); }, 5000);
      stays = window->isVisible();
      POST(event::CloseWindow);
    });
    return 0;
  });
  EXPECT_TRUE(refused) << "a drag of no data file is taken";
  EXPECT_TRUE(accepted);
  ASSERT_TRUE(opened) << "no process opened the file dropped";
  std::ifstream given(file("files/people.kvd.opened"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(given), {}), "--edit");
  EXPECT_FALSE(fs::exists(file("files/notes.txt.opened")));
  EXPECT_TRUE(stays);
  OpenDroppedFilesWith({});
}

// F1 in the update form shows the form's keys; in a window without help F1 is the
// runtime's like any other key.
TEST_F(QtDesktopTest, F1ShowsTheHelpOfTheWindowItIsPressedInAndOnlyWhereThereIsHelp) {
  // A copy that differs in name and help alone, so a different answer to F1 comes from the help.
  // It is declared before the loop because the loop uses its address.
  WindowResource plain = *FindWindowResource(quillet::kUpdatePersonWindow);
  plain.name = "QtTest$PLAIN";
  plain.help.clear();
  for (const WindowResource* resource :
       {FindWindowResource(quillet::kUpdatePersonWindow), static_cast<const WindowResource*>(&plain)}) {
    Window w;
    ASSERT_TRUE(pwopen(w, *resource, resource->name));
    OPENwindow(w);
    std::vector<HelpLine> shown;
    bool pressed = false;
    RunLoop([&](const SeenEvent&) {
      if (pressed) return 0;
      pressed = true;
      Later([&] {
        QWidget* entry = backend().controlWidget(w.number, quillet::update_window::FirstEntry);
        ASSERT_NE(entry, nullptr);
        QTest::keyClick(entry, Qt::Key_F1);
        // Without a help window `shown` stays empty, which is what the plain copy's cleared help
        // must equal.
        if (QWidget* help = backend().window(w.number)->helpWindow()) {
          auto* table = help->findChild<QTableWidget*>(qt::HelpWindow::kTableName);
          for (int row = 0; table && row < table->rowCount(); ++row) {
            const QTableWidgetItem* action = table->item(row, 1);
            shown.push_back({table->item(row, 0)->text().toStdString(), action ? action->text().toStdString() : ""});
          }
          help->close();
        }
        POST(event::CloseWindow);
      });
      return 0;
    });
    EXPECT_EQ(shown, resource->help) << resource->name;
    freewindow(w);
  }
  // The loop compared the window with its own resource; this ties that resource to the key list of
  // a form.
  EXPECT_EQ(FindWindowResource(quillet::kUpdatePersonWindow)->help, quillet::KeyHelpFor({quillet::KeyPart::Form}));
}

}  // namespace
}  // namespace qor::testing
