// A browse list as a window procedure sets it up, over a real data file in a temporary
// folder, in a real window of the headless backend: the program's data file declaration
// (last names, key DAT:BY_LNAME ignoring case), a list box of five visible rows with a
// scroll bar, the list's buttons and an entry control, a step locator on the last name
// and optionally a string thumb. Tests script the person's input, run the window's
// event loop and look at the state between events with run steps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/data_file.h"
#include "browse/browse_list.h"
#include "browse/locator.h"
#include "browse/string_thumb.h"
#include "errors/error_manager.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/core/queue.h"
#include "platform/core/record_layout.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/support/headless_errors_test.h"
#include "tests/support/temp_folder.h"
#include "tests/views/data_fixture.h"
#include "windows/popup_menu.h"
#include "windows/window_controller.h"

namespace quillet::testing {

inline constexpr const char* kResource = "BrowseEventsTest";
inline constexpr const char* kPlainResource = "BrowseEventsPlain";  // its list has no scroll bar
inline constexpr qor::ControlId kList = 1, kInsert = 2, kChange = 3, kDelete = 4, kSelect = 5, kToolbox = 6, kPrint = 7,
                                kQuery = 8, kOther = 9, kEntry = 10;
inline constexpr int kPageRows = 5;  // rows the list box shows
inline constexpr std::uint16_t kUpdateProcedure = 7;
inline constexpr std::uint16_t kPrintProcedure = 8;

inline void RegisterBrowseWindows() {
  static qor::WindowResource withScrollBar, plain;
  for (auto* resource : {&withScrollBar, &plain}) {
    const bool scrolls = resource == &withScrollBar;
    resource->name = scrolls ? kResource : kPlainResource;
    resource->title = "Browse Events";
    resource->rect = {qor::kUnchanged, qor::kUnchanged, 300, 140};
    // A header row and five rows of 10 units each.
    qor::ControlResource list{
        kList, qor::ctl::List, {4, 4, 200, 60}, "", 0, {}, "80L(2)|M~Last~@s20@80L(2)|M~First~@s20@"};
    list.vscroll = scrolls;
    resource->controls = {
        list,
        {kInsert, qor::ctl::Button, {4, 70, 40, 14}, "&Insert"},
        {kChange, qor::ctl::Button, {48, 70, 40, 14}, "&Change"},
        {kDelete, qor::ctl::Button, {92, 70, 40, 14}, "&Delete"},
        {kSelect, qor::ctl::Button, {136, 70, 40, 14}, "&Select"},
        {kToolbox, qor::ctl::Button, {180, 70, 40, 14}, "&Toolbox"},
        {kPrint, qor::ctl::Button, {4, 90, 40, 14}, "&Print"},
        {kQuery, qor::ctl::Button, {48, 90, 40, 14}, "&Query"},
        {kOther, qor::ctl::Button, {92, 90, 40, 14}, "Other"},
        {kEntry, qor::ctl::Entry, {136, 90, 60, 12}},
    };
    qor::RegisterWindowResource(*resource);
  }
}

inline std::string Trimmed(std::string_view text) { return std::string(qor::TrimRight(text)); }

// Writes a data file of `lastNames` (first names "F1", "F2", ... in the same order; the
// other fields as WriteDataFile of the people fills them) in one transaction, replacing
// any file at `path`.
inline void WriteDataFile(const std::string& path, const std::vector<std::string>& lastNames) {
  std::vector<Person> people;
  people.reserve(lastNames.size());
  for (const std::string& last : lastNames) people.push_back({last, "F" + std::to_string(people.size() + 1)});
  WriteDataFile(path, people);
}

// The list queue's record: the two shown columns and the row's view position.
struct ListRow {
  char LNAME[20];
  char FNAME[20];
  char POSITION[1024];
};

inline const qor::RecordLayout& ListRowLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<ListRow>()
                                              .add("LNAME", &ListRow::LNAME)
                                              .add("FNAME", &ListRow::FNAME)
                                              .add("POSITION", &ListRow::POSITION);
  return layout;
}

// The browse list with edit in place recorded instead of done, and its reads counted.
class EventsBrowse : public BrowseList {
 public:
  ResponseCode EditRowInPlace(RequestCode& request) override {
    edits.push_back(request);
    return ResponseCode::Cancelled;
  }
  Outcome ReadNext() override {
    ++reads;
    return BrowseList::ReadNext();
  }
  Outcome ReadPrevious() override {
    ++reads;
    return BrowseList::ReadPrevious();
  }
  std::vector<RequestCode> edits;
  int reads = 0;
};

// A procedure that the window ran (ExecuteOther) and the record buffer's last name then.
struct ProcedureCall {
  std::int32_t procedure = 0;
  RequestCode request = RequestCode::None;
  std::string lastName;
  friend bool operator==(const ProcedureCall&, const ProcedureCall&) = default;
};

inline void PrintTo(const ProcedureCall& call, std::ostream* os) {
  *os << "{" << call.procedure << ", " << static_cast<int>(call.request) << ", \"" << call.lastName << "\"}";
}

class BrowseEventsTest;

// The window procedure's controller: opens the window, sets the browse list up as a
// window procedure does, records the procedures it is asked to run.
class EventsWindow : public WindowController {
 public:
  explicit EventsWindow(BrowseEventsTest& test) : test_(test) {}
  ~EventsWindow() override { qor::freewindow(window); }

  Outcome Setup() override;
  ResponseCode ExecuteOther(std::int32_t procedure, RequestCode request) override;
  void RedrawBrowses() override {
    ++redraws;
    WindowController::RedrawBrowses();
  }

  qor::Window window;
  int redraws = 0;

 private:
  BrowseEventsTest& test_;
};

class BrowseEventsTest : public HeadlessErrorsTest {
 public:
  // What a test chooses before the window opens.
  struct Options {
    std::string resource = kResource;
    bool insert = true, change = true, del = true, select = true, toolbox = true, print = false, query = false;
    std::uint16_t askProcedure = 0;
    bool locator = true;
    qor::ControlId locatorEntry = 0;
    bool noCase = true;
    ThumbLookup thumbMode = ThumbLookup::None;  // None: no thumb
    RequestCode request = RequestCode::None;
    std::uint8_t hideSelect = 0;
  };

  // The procedure answers: the response, and the navigation request it leaves.
  std::function<ResponseCode(const ProcedureCall&)> procedure = [](const ProcedureCall&) {
    return ResponseCode::Cancelled;
  };
  std::vector<ProcedureCall> calls;
  std::function<void(EventsBrowse&)> configure;  // after the browse list's set-up

 protected:
  BrowseEventsTest()
      : HeadlessErrorsTest({.stall = std::chrono::milliseconds(3000), .windows = [] {
                              RegisterBrowseWindows();
                              RegisterWindowResources();  // the toolbox's window
                            }}) {}

  void TearDown() override {
    window_.reset();
    browse_.reset();
    Close();
    HeadlessErrorsTest::TearDown();
    qor::testing::EndHeadlessSession();
  }

  // Writes the data file and opens it as the program does.
  void Open(const std::vector<std::string>& lastNames) {
    const std::string path = folder_.file("Data.kvd");
    WriteDataFile(path, lastNames);
    OpenExisting(path);
  }
  void OpenExisting(const std::string& path) {
    file_ = std::make_unique<qor::File>(TestDeclaration(path, false), &record_);
    manager_.Setup(*file_, errors_);
    manager_.BUFFER = RecordBufferRef{&record_, &file_->layout(), sizeof record_};
    manager_.CREATE = 0;
    manager_.DeclareKey(file_->key(1), 0, "Dat:By_LName");
    relations_.Setup(manager_, false);
    relations_.OpenWithRelations(false);
    view_ = std::make_unique<qor::View>(*file_);
    qor::FILE_CLEAR(*file_);
  }

  // Runs the window procedure with the script given so far (end it with Close()).
  ResponseCode Run() {
    browse_ = std::make_unique<EventsBrowse>();
    window_ = std::make_unique<EventsWindow>(*this);
    window_->ERRORS = &errors_;
    window_->REQUEST = options.request;
    window_->VCRREQUEST = &navigationRequest;
    return window_->Execute();
  }

  // Script steps.
  void Check(std::function<void()> check) { backend_->run(std::move(check)); }
  void CloseWindow() { backend_->closeBox(); }

  // The last name of list row `row`, read without disturbing the queue's buffer.
  std::string RowName(int row) const {
    const auto* stored = static_cast<const ListRow*>(listQueue_.row(row));
    return stored ? Trimmed(std::string_view(stored->LNAME, sizeof stored->LNAME)) : std::string("<no row>");
  }
  std::string SelectedName() const { return RowName(browse_->CURRENTCHOICE); }
  std::string RecordName() const { return Trimmed(std::string_view(record_.LNAME, sizeof record_.LNAME)); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> names;
    for (int row = 1; row <= listQueue_.records(); ++row) names.push_back(RowName(row));
    return names;
  }
  std::int64_t ListProperty(int property, int index = 0) const { return qor::GetPropV(property, kList, index); }
  std::int64_t Property(int property, qor::ControlId control) const { return qor::GetPropV(property, control); }

 public:
  // Called by EventsWindow::Setup with the window open but not shown.
  void SetupBrowse(EventsWindow& window) {
    EventsBrowse& list = *browse_;
    list.Setup(kList, sizeof row_.POSITION, row_.POSITION, window, relations_, listQueue_, *view_);
    thumb.Setup(thumbFlags, options.thumbMode);
    list.DefineSortOrder(options.thumbMode != ThumbLookup::None ? &thumb : nullptr, &file_->key(1));
    if (options.locator) {
      list.SetSortLocator(&locator);
      locator.Setup(options.locatorEntry, qor::FieldRef::Of(record_.LNAME), options.noCase, list);
    }
    list.BindColumn(record_.LNAME, row_.LNAME);
    list.BindColumn(record_.FNAME, row_.FNAME);
    list.INSERTCONTROL = options.insert ? kInsert : 0;
    list.CHANGECONTROL = options.change ? kChange : 0;
    list.DELETECONTROL = options.del ? kDelete : 0;
    list.SELECTCONTROL = options.select ? kSelect : 0;
    list.TOOLCONTROL = options.toolbox ? kToolbox : 0;
    list.PRINTCONTROL = options.print ? kPrint : 0;
    list.QUERYCONTROL = options.query ? kQuery : 0;
    list.ASKPROCEDURE = options.askProcedure;
    list.PRINTPROCEDURE = kPrintProcedure;
    list.HIDESELECT = options.hideSelect;
    if (configure) configure(list);
  }
  qor::Queue* ListQueue() { return &listQueue_; }
  ResponseCode RunProcedure(std::int32_t procedure, RequestCode request) {
    calls.push_back({procedure, request, RecordName()});
    return this->procedure(calls.back());
  }

  Options options;
  std::uint8_t thumbFlags = 1;  // letters
  std::int32_t navigationRequest = 0;
  Locator locator;
  StringThumb thumb;

 protected:
  void Close() {
    if (view_) qor::FILE_CLOSE(*view_);
    view_.reset();
    if (file_) {
      relations_.CloseWithRelations(false);
      relations_.Teardown();
      manager_.Teardown();
    }
    file_.reset();
  }

  TempFolder folder_;
  DataRecord record_{};
  std::unique_ptr<qor::File> file_;
  FileManager manager_;
  RelatedFiles relations_;
  std::unique_ptr<qor::View> view_;
  ListRow row_{};
  qor::Queue listQueue_{ListRowLayout(), &row_};
  std::unique_ptr<EventsBrowse> browse_;
  std::unique_ptr<EventsWindow> window_;
};

inline Outcome EventsWindow::Setup() {
  const Outcome base = WindowController::Setup();
  if (base != Outcome::Proceed) return base;
  if (!qor::pwopen(window, test_.options.resource, test_.options.resource, {test_.ListQueue()})) return Outcome::Halt;
  test_.SetupBrowse(*this);
  qor::OPENwindow(window);
  OPENED = 1;
  ArmKeys();
  return Outcome::Proceed;
}

inline ResponseCode EventsWindow::ExecuteOther(std::int32_t procedure, RequestCode request) {
  return test_.RunProcedure(procedure, request);
}

}  // namespace quillet::testing
