// The program as the desktop starts it: --choose asks for the data file when there is
// none (from the folder used last, with the files opened recently; Cancel opens nothing),
// the file given or chosen is named in the window's title, and F1 shows the keys of the
// window it is pressed in.
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QTableWidget>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/browse_window_buttons.h"
#include "app/command_line.h"
#include "app/data_file.h"
#include "app/data_file_choice.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_help_window.h"
#include "resources/key_help.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"
#include "tests/support/shown_file_chooser.h"

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

class DesktopStartTest : public ProgramTest {
 protected:
  // A file chosen became the data file's name: the next case starts from the declaration's.
  void TearDown() override {
    UseProgramOptions({});
    DataFile().setName(kDataFileName);
    ProgramTest::TearDown();
  }
  // Data.kvd of `count` people moved to `folder`/people.kvd; answers its path.
  std::string DataFileElsewhere(const std::string& folder, int count) {
    MakeDataFile(count);
    fs::create_directory(folder);
    const std::string path = (fs::absolute(folder) / "people.kvd").string();
    fs::rename("Data.kvd", path);
    return path;
  }
};

TEST_F(DesktopStartTest, ChooseWithoutADataFileAsksAndCancelOpensNothing) {
  UseProgramOptions({.choose = true});
  QString title;
  First("the chooser", [&] {
    QFileDialog* chooser = qor::testing::ShownFileChooser();
    if (chooser == nullptr) return false;
    title = chooser->windowTitle();
    chooser->reject();  // Cancel
    return true;
  });
  RunProgram();
  EXPECT_EQ(title, "Open a Data File");
  EXPECT_EQ(BrowseWindow(), 0u) << "a window opened after Cancel";
  EXPECT_EQ(ShownWindow("File Access Error"), nullptr);
  EXPECT_TRUE(RecentDataFiles().empty());
}

// A folder whose name is not ASCII: the recent files keep the file system's own bytes.
constexpr const char* kFolder = "f\xC3\xAFles";

TEST_F(DesktopStartTest, TheChosenFileOpensNamedInTheTitleAndIsRememberedFirst) {
  const std::string people = DataFileElsewhere(kFolder, 40);
  const std::string other = (fs::absolute(kFolder) / "other.kvd").string();
  RememberDataFile(other);  // opened before, since gone
  RememberDataFile(people);
  UseProgramOptions({.choose = true});
  QString folder;
  QStringList offered;
  First("the chooser", [&] {
    QFileDialog* chooser = qor::testing::ShownFileChooser();
    if (chooser == nullptr) return false;
    folder = chooser->directory().absolutePath();
    auto* recent = chooser->findChild<QListWidget*>(qor::qt::kRecentFilesList);
    if (recent == nullptr) return true;
    for (int row = 0; row < recent->count(); ++row) offered << recent->item(row)->text();
    const QRect item = recent->visualItemRect(recent->item(0));
    DoubleClick(recent->viewport(), item.center());
    return true;
  });
  QString title;
  std::vector<Person> shown;
  Then("the window", [&] {
    title = backend().window(BrowseWindow())->windowTitle();
    shown = ShownRows();
    return !shown.empty();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(folder.toStdString(), fs::absolute(kFolder).string());
  EXPECT_EQ(offered, QStringList{QString::fromStdString(people)}) << "only files that exist are offered";
  EXPECT_EQ(title, QString::fromUtf8("Browse the Data File \u2014 people.kvd"));
  EXPECT_EQ(shown, Expected(0, shown.size()));
  ASSERT_FALSE(RecentDataFiles().empty());
  EXPECT_EQ(RecentDataFiles().front(), people);
}

TEST_F(DesktopStartTest, WithADataFileHereChooseAsksNothingAndTheTitleStays) {
  MakeDataFile(5);
  UseProgramOptions({.choose = true});
  QString title;
  Then("the window", [&] {
    title = backend().window(BrowseWindow())->windowTitle();
    return true;
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(title, "Browse the Data File");
  EXPECT_EQ(qor::testing::ShownFileChooser(), nullptr);
}

// F1 on the list of the window with --edit shows the list's keys and those of changing
// records and editing a row, under their headings; F1 again raises the same window.
TEST_F(DesktopStartTest, F1ShowsTheKeysOfTheWindowItIsPressedIn) {
  MakeDataFile(5);
  UseProgramOptions({.edit = EditMode::InPlace});
  std::vector<qor::HelpLine> shown;
  int helpWindows = 0;
  Do("F1", [&] { PressKey(List(), Qt::Key_F1); });
  Then("the help", [&] {
    QWidget* help = backend().window(BrowseWindow())->helpWindow();
    if (help == nullptr || !help->isVisible()) return false;
    auto* table = help->findChild<QTableWidget*>(qor::qt::HelpWindow::kTableName);
    for (int row = 0; table && row < table->rowCount(); ++row) {
      const QTableWidgetItem* action = table->item(row, 1);
      shown.push_back({table->item(row, 0)->text().toStdString(), action ? action->text().toStdString() : ""});
    }
    PressKey(List(), Qt::Key_F1);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<qor::qt::HelpWindow*>(widget) && widget->isVisible()) ++helpWindows;
    help->close();
    return true;
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(shown, KeyHelpFor({KeyPart::List, KeyPart::Changing, KeyPart::RowEditing}));
  EXPECT_EQ(helpWindows, 1);
}

struct TitleCase {
  const char* file;
  const char* title;  // Windows-1252
};

TEST(BrowseTitleTest, NamesTheFileGivenAndStaysWithoutOne) {
  // clang-format off
  const TitleCase cases[] = {
      {"", "Browse the Data File"},
      {"people.kvd", "Browse the Data File \x97 people.kvd"},
      {"/home/ann/files/people.kvd", "Browse the Data File \x97 people.kvd"},
      {"M\xC3\xBCller.kvd", "Browse the Data File \x97 M\xFCller.kvd"},
      {"postgresql:///people?host=/run/postgresql&file=Clients", "Browse the Data File \x97 Clients"},
      {"postgresql://ann:secret@db/people", "Browse the Data File \x97 Data.kvd"},
  };
  // clang-format on
  for (const TitleCase& c : cases) {
    EXPECT_EQ(BrowseTitleFor({.dataFile = c.file}), c.title) << c.file;
  }
}

}  // namespace
}  // namespace quillet::testing
