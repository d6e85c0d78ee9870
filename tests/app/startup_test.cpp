// Start-up and shutdown: the module routines' work at the start and at the end, the
// settings-file name that is held but never opened, the whole ProgramMain, and a missing
// Data.kvd ending the program after the "File Access Error" message without making one.
#include "platform/ui/startup.h"

#include <sqlite3.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cell_editor_module.h"
#include "app/data_file.h"
#include "app/dictionary.h"
#include "app/ini_manager.h"
#include "app/program_main.h"
#include "app/program_objects.h"
#include "app/program_variables.h"
#include "files/file_registry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "tests/app/app_fixture.h"

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

// A name of 300 characters is kept as its first 259, without an error; shorter names, the empty
// one included, come back unchanged. Each case sets up a new IniManager, so a name held from the
// case before cannot pass for this one's.
TEST(IniManagerTest, HoldsTheNameCutTo259Characters) {
  const struct {
    std::string given, held;
  } cases[] = {{"", ""}, {"Quillet.INI", "Quillet.INI"}, {std::string(300, 'q'), std::string(259, 'q')}};
  for (const auto& c : cases) {
    IniManager settings;
    settings.Setup(c.given);
    EXPECT_EQ(settings.FILENAME.view(), c.held);
  }
}

// The runtime's side of start-up: the module routines in table order at the start, in
// reverse order once at the end; the version check.
std::vector<std::string> gModuleCalls;
// The flag tells the two calls of a routine apart: 0 when start-up runs it, 1 when closing down
// does. The log therefore shows both the order and the phase.
void FirstModule(int flag) { gModuleCalls.push_back("first " + std::to_string(flag)); }
void SecondModule(int flag) { gModuleCalls.push_back("second " + std::to_string(flag)); }

// The runtime's state outlives a test, and a start-up is ignored while another runs, so the test
// has to close down what it started.
TEST(RuntimeStartupTest, ModuleRoutinesRunInOrderAtTheStartAndOnceInReverseAtTheEnd) {
  gModuleCalls.clear();
  int block = 7;
  qor::sysinit({{&FirstModule, &SecondModule}, &block, sizeof block});
  EXPECT_EQ(gModuleCalls, (std::vector<std::string>{"first 0", "second 0"}));
  EXPECT_EQ(qor::ProgramBlock(), &block);
  // Had this call been taken, "first 0" would be in the log a third time and the program block
  // would have been replaced by null.
  qor::sysinit({{&FirstModule}, nullptr, 0});
  EXPECT_EQ(gModuleCalls.size(), 2u) << "a second start-up while the first runs is ignored";
  qor::CloseDown();
  // The second CloseDown finds nothing left to end: the log below holds four entries, not six.
  qor::CloseDown();
  EXPECT_EQ(gModuleCalls, (std::vector<std::string>{"first 0", "second 0", "second 1", "first 1"}));
}

// A result other than 0 accepts the version asked for, 0 refuses it. The required version and the
// low version 1 pass; one above the runtime's own does not.
TEST(RuntimeStartupTest, TheVersionCheckPassesUpToThisRuntimesVersion) {
  EXPECT_NE(qor::checkversion(kRequiredRuntimeVersion, 0, 0), 0);
  EXPECT_NE(qor::checkversion(1, 0, 0), 0);
  EXPECT_EQ(qor::checkversion(qor::kRuntimeVersion + 1, 0, 0), 0);
}

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, StartRoutinesLoadTheChooserClearTheRecordAndEndRoutinesReleaseThem) {
  // The start routines ran in the fixture's set-up.
  ASSERT_TRUE(ChooserWindow());
  EXPECT_EQ(qor::WindowLabel(ChooserWindow()), "$MULTIWINDOW");
  EXPECT_EQ(qor::GetPropS(qor::prop::Text, 0, 0, ChooserWindow().number), "Choose items and order");
  EXPECT_EQ(qor::GetPropV(qor::prop::Visible, 0, 0, ChooserWindow().number), 0) << "the chooser is never shown";
  EXPECT_EQ(qor::RECORDSqueue(ColourQueue()), 0);
  EXPECT_EQ(PendingRequest, RequestCode::None);
  EXPECT_EQ(NavigationRequest, 0);
  const DataRecord& record = DataRecordBuffer();
  // The whole field is compared by its size, not up to a terminator, so a cleared text field must
  // hold 20 blanks; a zero byte anywhere in it would fail.
  EXPECT_EQ(std::string(record.LNAME, sizeof record.LNAME), std::string(20, ' '));
  EXPECT_EQ(std::string(record.SEX, sizeof record.SEX), " ");
  const std::int32_t lastActivity = record.LA_DATE.days;  // a packed field: read, not bound
  EXPECT_EQ(lastActivity, 0);

  // The dictionary is set up here so that there are file managers to release: the count has to be
  // above 0 before CloseDown for the 0 after it to prove anything.
  MakeDataFile(10);
  SetupDictionary();
  EXPECT_GT(RegisteredFileManagers(), 0);
  qor::CloseDown();
  EXPECT_FALSE(ChooserWindow());
  EXPECT_EQ(RegisteredFileManagers(), 0);
  // Tearing down the dictionary has to work even though CloseDown has already released the file
  // managers, and it leaves both references null.
  TeardownDictionary();
  EXPECT_EQ(DataRelationsRef, nullptr);
  EXPECT_EQ(DataFileManagerRef, nullptr);
}

TEST_F(StartupTest, ProgramMainRunsTheWindowAndLeavesTheSettingsFileAlone) {
  MakeDataFile(30);
  const std::string settings = "[Quillet]\nbroken = \x01\x02 not a settings file\n";
  { std::ofstream(kSettingsFileName, std::ios::binary) << settings; }
  // Contents and write time are both kept for comparison: a rewrite with the same bytes would pass
  // the first check but not the second.
  const auto written = fs::last_write_time(kSettingsFileName);
  // Set before the run, so that None afterwards shows the window consumed the request.
  PendingRequest = RequestCode::Change;
  // Steps are only lined up here; they run inside RunProgram, which is why they come before it.
  Then("the window is shown", [this] { return List() != nullptr && List()->model()->rowCount() > 0; });
  CloseWithButton();
  RunProgram();

  EXPECT_EQ(LastResponse, ResponseCode::Cancelled);
  EXPECT_EQ(PendingRequest, RequestCode::None) << "the window took the request";
  EXPECT_STREQ(AppSettings().FILENAME.bytes, "Quillet.INI");
  EXPECT_EQ(DataRelationsRef, nullptr) << "the dictionary was torn down";
  std::ostringstream kept;
  kept << std::ifstream(kSettingsFileName, std::ios::binary).rdbuf();
  EXPECT_EQ(kept.str(), settings);
  EXPECT_EQ(fs::last_write_time(kSettingsFileName), written);
}

// Runs ProgramMain, answering every message box with OK; answers the boxes' titles and
// texts and the exit level of the halt that ended the program (-1: none).
struct Answered {
  std::vector<std::string> titles, texts;
  int halts = -1;
};
// A message box blocks ProgramMain in an event loop of its own, so the answer has to come from a
// timer firing within that loop. Every 10 ms it looks for an active box, notes its title and text,
// then presses OK, or accepts the box if it has no such button.
Answered RunAnsweringMessages() {
  Answered answered;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    answered.titles.push_back(box->windowTitle().toStdString());
    answered.texts.push_back(box->text().toStdString());
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
  });
  answer.start(10);
  // A halt arrives as an exception and is caught here, so the test goes on to check its level.
  // When ProgramMain returns normally, halts keeps its -1.
  try {
    ProgramMain();
  } catch (const qor::Halted& halted) {
    answered.halts = halted.level;
  }
  answer.stop();
  // A halt can leave ProgramMain early, and one test runs it several times in one process, so the
  // dictionary and the error manager are torn down here before the next run.
  TeardownDictionary();
  AppErrors().Teardown();
  return answered;
}

// The empty-folder check goes further than the one for the data file: it also catches a file made
// under another name.
TEST_F(StartupTest, AMissingDataFileEndsTheProgramAfterFileAccessErrorAndMakesNoFile) {
  const Answered answered = RunAnsweringMessages();
  EXPECT_EQ(answered.titles, std::vector<std::string>{"File Access Error"});
  EXPECT_EQ(answered.halts, 1) << "the program ends with exit code 1, a failure";
  EXPECT_FALSE(fs::exists(kDataFileName));
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(StartupTest, ADataFileThatCannotBeOpenedIsNamedByItsPathAndWhatIsWrongWithIt) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string error;  // after "Error: "
  };
  const Case cases[] = {
      {"empty", [] { std::ofstream("Data.kvd") << ""; }, "Data.kvd is empty: it is not a Quillet data file (26)"},
      {"text", [] { std::ofstream("Data.kvd") << "LNAME,FNAME\nAdams,Ann\n"; },
       "Data.kvd is not a Quillet data file (26)"},
      {"another program's database",
       [] {
         sqlite3* db = nullptr;
         sqlite3_open("Data.kvd", &db);
         // SQLite writes nothing to a new file until something is stored. Without this table the
         // case would be the empty file again, not a real database with foreign contents.
         sqlite3_exec(db, "CREATE TABLE t(a)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "Data.kvd is not a Quillet data file (declaration)"},
      {"folder", [] { fs::create_directory("Data.kvd"); }, "Data.kvd is a folder, not a Quillet data file (14)"},
      {"unreadable",
       [this] {
         // The file is a good one until its permissions go, so only the refused access can cause
         // the message. The case needs a user whom file permissions bind.
         MakeDataFile(5);
         fs::permissions("Data.kvd", fs::perms::none);
       },
       "Data.kvd cannot be read: permission denied (13)"},
  };
  const std::string path = (fs::current_path() / kDataFileName).string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const Answered answered = RunAnsweringMessages();
    EXPECT_EQ(answered.texts, std::vector<std::string>{"File (" + path + ") could not be opened.  Error: " + c.error +
                                                       ".  Press OK to end this application"});
    EXPECT_EQ(answered.halts, 1);
    // Clears the way for the next case, whether this one left a file or a folder;
    // create_directory, for one, needs the name to be free.
    fs::remove_all(kDataFileName);
  }
}

TEST_F(StartupTest, AReadOnlyFileIsBrowsedWithoutAWord) {
  MakeDataFile(5);
  fs::permissions(kDataFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  bool asked = false;
  Then("the window is shown", [&] {
    // This check is repeated until it holds, so a box is noticed whenever it comes up. Accepting
    // it lets the run go on, and the test then fails on the flag instead of hanging.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = true;
      box->accept();
    }
    return List() != nullptr && !ShownRows().empty();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_FALSE(asked) << "a message was shown";
}

}  // namespace
}  // namespace quillet::testing
