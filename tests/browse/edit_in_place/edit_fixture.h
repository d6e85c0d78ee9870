// Edit in place as a window procedure sets it up, over a real data file in a temporary
// folder, in a real window of the headless backend: the program's data file declaration,
// a list box of five visible rows showing the last name, the first name and the date
// (@d02b), the Insert, Change and Delete buttons, ASKPROCEDURE 0 and the navigation
// request. Tests script the person's keys, clicks and typing and the answers to the
// questions, run the window, and look at the list, the editors and the file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data_file.h"
#include "browse/browse_list.h"
#include "browse/cell_editor.h"
#include "platform/core/calendar.h"
#include "platform/core/queue.h"
#include "platform/core/record_layout.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "tests/views/data_fixture.h"
#include "windows/window_controller.h"

namespace quillet::testing {

inline constexpr const char* kEditResource = "EditInPlaceTest";
inline constexpr qor::ControlId kList = 1, kInsert = 2, kChange = 3, kDelete = 4, kOther = 5;
inline constexpr int kPageRows = 5;

// The list queue's record: the three shown columns and the row's view position.
struct EditRow {
  char LNAME[20];
  char FNAME[20];
  qor::Date LA_DATE;
  char POSITION[1024];
};

inline const qor::RecordLayout& EditRowLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<EditRow>()
                                              .add("LNAME", &EditRow::LNAME)
                                              .add("FNAME", &EditRow::FNAME)
                                              .add("LA_DATE", &EditRow::LA_DATE)
                                              .add("POSITION", &EditRow::POSITION);
  return layout;
}

inline void RegisterEditWindow() {
  static qor::WindowResource window;
  if (!window.name.empty()) return;
  window.name = kEditResource;
  window.title = "Edit In Place";
  window.rect = {qor::kUnchanged, qor::kUnchanged, 300, 110};
  window.resizable = true;
  // A header row and five rows of 10 units each.
  window.controls = {
      {kList,
       qor::ctl::List,
       {4, 4, 240, 60},
       "",
       0,
       {},
       "80L(2)|M~Last~@s20@80L(2)|M~First~@s20@60R(2)|M~Date~@d02b@"},
      {kInsert, qor::ctl::Button, {4, 70, 40, 14}, "&Insert"},
      {kChange, qor::ctl::Button, {48, 70, 40, 14}, "&Change"},
      {kDelete, qor::ctl::Button, {92, 70, 40, 14}, "&Delete"},
      {kOther, qor::ctl::Button, {136, 70, 40, 14}, "Other"},
  };
  qor::RegisterWindowResource(window);
}

inline std::int32_t DayOf(int year, int month, int day) {
  return static_cast<std::int32_t>(qor::DayOfCalendarDate({year, month, day}));
}

class EditTest;

// The window procedure's controller: opens the window and sets the browse list up.
class EditWindow : public WindowController {
 public:
  explicit EditWindow(EditTest& test) : test_(test) {}
  ~EditWindow() override { qor::freewindow(window); }
  Outcome Setup() override;
  // The form of a list whose ASKPROCEDURE is set: counted, never shown.
  ResponseCode ExecuteOther(std::int32_t, RequestCode) override {
    ++formsOpened;
    return ResponseCode::Cancelled;
  }
  qor::Window window;
  int formsOpened = 0;

 private:
  EditTest& test_;
};

class EditTest : public HeadlessErrorsTest {
 protected:
  EditTest() : HeadlessErrorsTest({.stall = std::chrono::milliseconds(3000), .windows = RegisterEditWindow}) {}

  void SetUp() override {
    HeadlessErrorsTest::SetUp();
    ProgramEditColumn() = 1;  // the program-wide column as at start
  }
  void TearDown() override {
    window_.reset();
    browse_.reset();
    if (data_) qor::FILE_CLOSE(*data_->view);
    data_.reset();
    qor::FREEqueue(listQueue_);
    navigationRequest_ = 0;
    qor::testing::EndHeadlessSession();
    HeadlessErrorsTest::TearDown();
  }

  // A fresh start for the next case of a table.
  void StartOver() {
    TearDown();
    SetUp();
  }

  // The data file's declaration; `numbered` adds a key whose only component,
  // DAT:ENTERED_DATE, is numbered automatically, so that an insert adds its record in
  // advance.
  qor::FileDecl Declaration(bool numbered) const {
    qor::testing::DeclarationBuilder decl(DataFileDeclaration(),
                                          fileName_.empty() ? folder_.file("Data.kvd") : fileName_);
    if (numbered) decl.key("BY_ENTERED", {{10, true}}, qor::testing::kDuplicates);
    return decl;
  }
  // Writes the data file of `lastNames` (first names F1, F2, ...; dates from day 70000)
  // and opens it as the program does.
  void Open(const std::vector<std::string>& lastNames, bool numbered = false) {
    std::vector<Person> people;
    for (const std::string& last : lastNames) people.push_back({last, "F" + std::to_string(people.size() + 1)});
    WriteDataFile(Declaration(numbered), people);
    data_ = std::make_unique<OpenDataFile>(Declaration(numbered), errors_, std::vector<std::uint8_t>{0, 1});
    qor::FILE_CLEAR(*data_->file);
  }

  // Runs the window with the script given so far (end it with a close of the window).
  ResponseCode Run() {
    browse_ = std::make_unique<BrowseList>();
    window_ = std::make_unique<EditWindow>(*this);
    window_->ERRORS = &errors_;
    window_->VCRREQUEST = &navigationRequest_;
    return window_->Execute();
  }
  // Closes the window as the script's last step and runs it.
  ResponseCode CloseAndRun() {
    backend_->closeBox();
    return Run();
  }

 public:
  void SetupBrowse(EditWindow& window) {
    BrowseList& list = *browse_;
    DataRecord& record = data_->record;
    list.Setup(kList, sizeof row_.POSITION, row_.POSITION, window, data_->relations, listQueue_, *data_->view);
    list.DefineSortOrder(nullptr, &data_->byName());
    list.BindColumn(record.LNAME, row_.LNAME);
    list.BindColumn(record.FNAME, row_.FNAME);
    const qor::RecordLayout& layout = data_->file->layout();
    list.BindLongColumn(layout.ref(&record, layout.find("DAT:LA_DATE")), qor::FieldRef::Of(row_.LA_DATE));
    list.INSERTCONTROL = kInsert;
    list.CHANGECONTROL = kChange;
    list.DELETECONTROL = kDelete;
    list.ASKPROCEDURE = 0;
    if (configure) configure(list);
  }
  qor::Queue* ListQueue() { return &listQueue_; }

 protected:
  // --- Script steps ---------------------------------------------------------------
  void Check(std::function<void()> check) { backend_->run(std::move(check)); }
  // Types `text` into the editor lying over column `column` (the person's whole text).
  void Type(int column, std::string text) {
    backend_->run([this, column, text] {
      const qor::ControlId editor = Editor(column);
      ASSERT_NE(editor, 0) << "no editor over column " << column;
      qor::input::TextEdited(window_->window.number, editor, text);
    });
  }
  // A key on the focused control (the editor while an edit runs).
  void Press(int keyCode) { backend_->key(keyCode, 0, 0); }
  void Answer(const std::vector<int>& buttons) {
    for (int button : buttons) backend_->answerMessageBox(button);
  }

  // --- What the steps look at ---------------------------------------------------------
  // The editor control over column `column` (0 none).
  static qor::ControlId Editor(int column) {
    return static_cast<qor::ControlId>(qor::GetPropV(qor::prop::ColumnEditor, kList, column));
  }
  // The column whose editor is shown, 0 none.
  static int ShownColumn() {
    for (int column = 1; column <= 3; ++column)
      if (Editor(column) != 0) return column;
    return 0;
  }
  std::string RowName(int row) const {
    const auto* stored = static_cast<const EditRow*>(listQueue_.row(row));
    return stored ? Trimmed(stored->LNAME, sizeof stored->LNAME) : std::string("<no row>");
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> names;
    for (int row = 1; row <= listQueue_.records(); ++row) names.push_back(RowName(row));
    return names;
  }
  std::string SelectedName() const { return RowName(browse_->CURRENTCHOICE); }
  // The first name row `row` of the list shows, as the person typed it when it is edited.
  std::string RowFirstName(int row) const {
    const auto* stored = static_cast<const EditRow*>(listQueue_.row(row));
    return stored ? Trimmed(stored->FNAME, sizeof stored->FNAME) : std::string("<no row>");
  }
  // What the list shows at one point of the script.
  struct Seen {
    std::vector<std::string> rows;  // the rows' last names
    std::string selected;           // the selected row's last name
    int shown = -1;                 // the column whose editor is shown, 0 none
  };
  // A step that keeps in `seen` what the list shows when the step's turn comes.
  void Look(Seen& seen) {
    Check([this, &seen] { seen = {Rows(), SelectedName(), ShownColumn()}; });
  }
  // The records of the file in key order, "last first" (and the date when asked), read
  // as another program would.
  std::vector<std::string> Stored(bool withDates = false) const {
    std::vector<std::string> found;
    DataRecord record{};
    qor::File reader(data_->file->declaration(), &record);
    qor::FILE_OPEN(reader, qor::OpenMode::ReadShared);
    qor::FILE_SETk(reader.key(1));
    for (qor::FILE_NEXT(reader); qor::ERRCODE() == 0; qor::FILE_NEXT(reader)) {
      std::string text = Trimmed(record.LNAME, sizeof record.LNAME) + " " + Trimmed(record.FNAME, sizeof record.FNAME);
      if (withDates) text += " " + std::to_string(record.LA_DATE.days);
      found.push_back(text);
    }
    qor::FILE_CLOSE(reader);
    return found;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& box : backend_->messageBoxes()) captions.push_back(box.request.caption);
    return captions;
  }

  std::function<void(BrowseList&)> configure;  // after the browse list's set-up
  std::string fileName_;                       // the data file's name; empty: Data.kvd in folder_
  std::int32_t navigationRequest_ = 0;
  TempFolder folder_;
  std::unique_ptr<OpenDataFile> data_;
  EditRow row_{};
  qor::Queue listQueue_{EditRowLayout(), &row_};
  std::unique_ptr<BrowseList> browse_;
  std::unique_ptr<EditWindow> window_;
};

inline Outcome EditWindow::Setup() {
  const Outcome base = WindowController::Setup();
  if (base != Outcome::Proceed) return base;
  if (!qor::pwopen(window, kEditResource, kEditResource, {test_.ListQueue()})) return Outcome::Halt;
  test_.SetupBrowse(*this);
  qor::OPENwindow(window);
  OPENED = 1;
  ArmKeys();
  return Outcome::Proceed;
}

}  // namespace quillet::testing
