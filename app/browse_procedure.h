// The browse window procedure's state and parts, for one call of BrowseDataFile.
//
// BrowseDataFile (browse_data_file.h) builds one BrowseDataFileProcedure and runs it.
// The procedure holds everything that belongs to that one call: the window QUICKWINDOW
// (resource Quillet$QUILL001 with the buttons the command line adds,
// browse_window_buttons.h), its list queue, the state of column autofit, and the
// window's parts, constructed in this order: the window controller (DataBrowseWindow),
// the toolbar, the browse list (DataBrowseList), the locator, the string thumb, the
// resizer and the example query. The two derived classes are declared in the procedure's
// scope and reach its state through their link to the running procedure.
//
// The options of the command line (command_line.h) add to the window: with --query its
// resource gets a "Query" button (browse_window_buttons.h), the list's QUERYCONTROL and
// its QUERY, the example query over the data file's queryable fields (data_query.h),
// shared by the list's sort orders.
//
// Column autofit (column_autofit.cpp): a double click on a list column's divider, within
// half a second of the column-resize event it brings, fits that column; "Autofit all"
// fits every column of the list in turn and gives the keyboard focus back to the list.
// A column is fitted to the widest of its header and of the rows the list queue holds
// (the page in view), each as the list shows it.
//
// The keys a desktop user tries (browse_dispatch.cpp): Esc closes the window as "Close"
// does; Ctrl+C on the list, and "Copy" on its popup menu, put the selected row on the
// clipboard as the list shows it, its cells separated by tabs; the Menu key and Shift+F10
// open the list's popup menu under the selected row; Ctrl++, Ctrl+- and Ctrl+0 (and Ctrl
// with the wheel) zoom the list's font, kept with the layout.
//
// The layout (browse_data_file.cpp): the window's size and position and the columns'
// widths are kept for the person when the window closes and given back when it opens,
// as far as they fit (windows/remembered_layout.h); --reset-layout forgets them.
//
// The status line (status_line.cpp): a text under the list, beside the buttons, with the
// number of records the list shows (all of the file's, or those a query lets through)
// and the selected record's last and first name. The records are counted on a thread of
// their own once the first page is shown, and again after a query ("counting…" until
// then); an empty list says "No records" where its rows would be.
//
// Sort orders as tabs (order_tabs.cpp): each order the data file declares (kvd index
// --sort) is a tab of the sheet after "By Name", named after the list columns of its
// fields ("By City"), with a sort order of the list, its own locator and string thumb
// when its first field is a text. Choosing a tab reads the list in its order from the
// selected record; the header of the order's first column shows the order, and a click
// on a column's header chooses the tab of that column where there is one. A file that
// declares no order shows the window as ever: one tab, no sort indicator.
//
// Other stations (change_watcher.h): a record another station adds, changes or deletes
// shows within about half a second without a key press, the selected record staying
// selected, and the status line counts again; F5 reads the page again at once. A row
// being edited is never moved: the edit's own loop takes the watcher's event, and the
// page is read again when the edit ends.
//
// Editing (--edit, --edit=form): the Insert, Change and Delete buttons are the browse
// list's; with --edit the list edits records in place, with --edit=form its update
// procedure is the form UpdatePerson (update_person.h), which ExecuteOther runs.
//
// Main thread only; one call at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/browse_row.h"
#include "app/change_watcher.h"
#include "app/record_counter.h"
#include "browse/browse_list.h"
#include "browse/locator.h"
#include "browse/string_thumb.h"
#include "errors/outcome.h"
#include "platform/core/queue.h"
#include "platform/ui/events.h"
#include "platform/ui/windows.h"
#include "query/example_query.h"
#include "windows/remembered_layout.h"
#include "windows/toolbar.h"
#include "windows/window_controller.h"
#include "windows/window_resizer.h"

namespace qor {
class View;
struct KeyDecl;
}  // namespace qor

namespace quillet {

class BrowseDataFileProcedure {
 public:
  // The window controller of QUICKWINDOW.
  class DataBrowseWindow : public WindowController {
   public:
    explicit DataBrowseWindow(BrowseDataFileProcedure& procedure) : procedure_(procedure) {}

    // Takes PendingRequest, runs the base set-up (its non-Proceed answer is returned at
    // once), opens the data file through DataRelations, sets the browse list, locator,
    // thumb, columns and status line up, shows the window, sets the resizer up and gives
    // the window the layout kept from the last run. Failures to open are reported through
    // AppErrors by the parts concerned; the set-up goes on.
    Outcome Setup() override;
    // Keeps the window's layout for the next run (when it was shown); the base tear-down;
    // then, when the set-up opened the data file, closes it.
    Outcome Teardown() override;
    // "Autofit all" fits every column first and gives the list the focus; then the base
    // handling ("Close" closes the window with response Cancelled).
    Outcome OnAccepted() override;
    // Runs the update form (UpdatePerson) for procedure kUpdatePersonProcedure with
    // `request` and answers its response; any other procedure: the base (Cancelled).
    ResponseCode ExecuteOther(std::int32_t procedure, RequestCode request) override;
    // Esc closes the window with response Cancelled; Ctrl+C on the list and the popup
    // menu's "Copy" copy the selected row; the end of the record count shows it; each of
    // them is dealt with (Notified) here. Every other event goes to the base dispatch; the
    // opening then starts the record count. After every event the status line follows.
    Outcome Dispatch() override;

   private:
    BrowseDataFileProcedure& procedure_;
  };

  // The browse list of the window, with the divider double-click of column autofit.
  class DataBrowseList : public BrowseList {
   public:
    explicit DataBrowseList(BrowseDataFileProcedure& procedure) : procedure_(procedure) {}

    // The base operation; then, for a ColumnResize event, remembers the clock, and
    // a click on a column's header (32) chooses the tab of that column's order.
    void ProcessEvent() override;
    // The base operation; then, for a double click (key::MouseDouble) less than half a second
    // after the last column-resize event, fits the column the click hit. Answers the base
    // operation's result.
    bool ProcessKey() override;
    // The base operation; then, when it completed (a record was added, changed or
    // deleted), the status line's records are counted again.
    ResponseCode RequestRecordAction(RequestCode request) override;
    // The base operation; then, when a record was added that the page does not show (the
    // query does not let it through), the status line says so.
    void RefreshAfterAction(RequestCode& request, ResponseCode response) override;
    // The base operation; then, when the query changed the list's filter, the status
    // line counts the records the list now shows. While the query's first page is read,
    // the status line says how far the search got ("searching… 40%") and Esc cancels it:
    // the list then shows again what it showed before, without the query.
    void RunExampleQuery() override;
    // With order tabs: the sort order of the sheet's selected tab, and its column's header
    // shows it; else the base operation.
    bool ReapplySort(bool force) override;

    // The base operations; a read that failed (its message shown, the window asked to
    // close) is noted in readFailed.
    Outcome ReadNext() override;
    Outcome ReadPrevious() override;

   private:
    // The busy hook while a query is read (qor::SetBusyHook): on the list's thread, the
    // status line's percentage, the windows drawn, and a waiting Esc taken as the stop.
    static void WhileSearching();

    BrowseDataFileProcedure& procedure_;
  };

  // The example query of --query: once the person has asked for records, the status line
  // says "searching…" until the list's first page under the query is read (a query that
  // finds nothing reads the whole file before it knows).
  class DataExampleQuery : public ExampleQuery {
   public:
    explicit DataExampleQuery(BrowseDataFileProcedure& procedure) : procedure_(procedure) {}
    std::uint8_t Ask(std::uint8_t mode) override;

   private:
    BrowseDataFileProcedure& procedure_;
  };

  // How long after a column-resize event a double click still fits the column, in
  // hundredths of a second (the runtime's clock).
  static constexpr std::int32_t kDoubleClickWindow = 50;
  // The event the popup menu's "Copy" posts to the list.
  static constexpr int kCopyRowEvent = qor::event::FirstProgramEvent;
  // The event the record count posts to the window when it has finished.
  static constexpr int kRecordsCountedEvent = qor::event::FirstProgramEvent + 1;
  // The control number of the first order tab; the next ones follow (above every control
  // the window makes otherwise, so that the tabs follow "By Name" in the sheet).
  static constexpr qor::ControlId kFirstOrderTab = 101;
  // The event the change watcher posts to the window when another station changed the file.
  static constexpr int kFileChangedEvent = qor::event::FirstProgramEvent + 9;
  // F5: read the page and count the records again at once.
  static constexpr int kRereadKey = 116;
  // The highest column number "Autofit all" tries.
  static constexpr int kMaxColumns = 255;

  BrowseDataFileProcedure() = default;
  BrowseDataFileProcedure(const BrowseDataFileProcedure&) = delete;
  BrowseDataFileProcedure& operator=(const BrowseDataFileProcedure&) = delete;
  // Releases whatever a run that ended early (the program halted inside it) left.
  ~BrowseDataFileProcedure();

  // Builds the window, runs it to its end (the response goes to LastResponse) and
  // releases the procedure's state.
  void Run();

  // Fits the column held in `autofitColumn` to the widest of its header (plus its header
  // indents and 4) and of its cells in the rows of the list queue (plus the data
  // indents); nothing for column 0 or before the browse list is set up.
  void AutofitColumn();
  // Fits columns 1, 2, ... in turn until a column does not exist (at most 255), letting
  // the runtime process waiting events between two columns.
  void AutofitAllColumns();
  // The number of columns of the list (1, 2, ... while property 32266 says they exist).
  int ColumnCount() const;
  // Field `column` of the list queue's record buffer as the list shows it: the column's
  // picture applied, trailing blanks off.
  std::string ShownCell(int column);

  // Alerts Esc on the window and Ctrl+C on the list, and adds "Copy" to the list's popup
  // menu. After the keys of the window's parts are armed.
  void ArmDesktopKeys();
  // Opens the list's popup menu under the selected row, as the Menu key and Shift+F10 do
  // (a right click opens it at the mouse).
  void ChooseFromKeyboard();
  // Zooms the list's font: `step` points larger (smaller when negative), within the sizes
  // a kept layout may give; 0 gives back its designed size. Ctrl++, Ctrl+- and Ctrl+0 on
  // the list, and Ctrl with the wheel; the page is read again for the rows that fit.
  void ZoomList(int step);
  // Puts the selected row on the clipboard: its cells as the list shows them, separated
  // by tabs. Nothing when the list is empty.
  void CopySelectedRow();

  // One tab of an order the data file declares.
  struct OrderTab {
    qor::ControlId tab = 0;
    int column = 0;  // the list column of the order's first field; 0 when the list has none
    bool descending = false;
    Locator locator;  // set up when the first field is a text
    StringThumb thumb;
    bool located = false;  // the locator and the thumb are in use
  };
  // After the list's first sort order: a tab, a sort order (its key declared to
  // DataFileManager), a locator and a thumb for every order the open data file declares;
  // nothing when it declares none. The first sort order stays current.
  void AddOrderTabs();
  // The text of an order's tab: "By " and the headers of the columns of its fields, up to
  // the last name that ends every order ("By City", "By Date, FName").
  std::string OrderTabText(const qor::KeyDecl& order);
  // The sort order of the sheet's selected tab (1: "By Name").
  std::uint8_t SelectedOrder() const;
  // Shows the current order on its column's header (only with order tabs).
  void ShowOrderOnHeader();
  // Chooses the tab whose order begins with the field of list column `column`, when
  // there is one and it is not chosen already, and refills the list in its order.
  void ChooseTabOfColumn(int column);

  // Makes the status line: a text control level with the buttons below the list, in the
  // widest room between the list's left edge, the buttons an option adds there and
  // "Autofit all". Before the resizer is set up.
  void CreateStatusLine();
  // A stretch of one axis, in window units.
  struct Span {
    std::int32_t start = 0, length = 0;
    friend bool operator==(const Span&, const Span&) = default;
  };
  // The widest stretch of [left, right) that keeps `gap` from every one of `taken`; a
  // stretch of length 0 at `left` when there is none.
  static Span WidestGap(std::int32_t left, std::int32_t right, std::vector<Span> taken, std::int32_t gap);
  // Lets the status line follow the window's width (after the resizer's set-up).
  void AnchorStatusLine();
  // Counts anew, on the counter's thread, the records the list reads: those of the file
  // that its view's filter (ListFilter) lets through.
  void RecountRecords();
  // The filter the list's view reads through now (empty: none).
  static std::string ListFilter();
  // Shows the file as it is now: the page is read again around the selected record, which
  // stays selected on its row, and the records are counted again. After another station's
  // change (kFileChangedEvent) and on F5; nothing before the first page was read.
  void ShowFileAsItIs();
  // Brings the status line's text up to date: "N records" ("counting…" meanwhile), then
  // the selected record's "last name, first name", or after an added record the list does
  // not show, its name and "added; not shown by the query"; "searching… N%" alone while a
  // new query's first page is read ("searching…" while nothing counts how far it got).
  void ShowStatus();
  // The selected row's view position: which record is selected (empty: none).
  std::string SelectedPosition() const;
  // The status line's text for `count` records (RecordCounter::kUnknown: not known) and a
  // selected record named `lastName` and `firstName` (both blank: none); with an active
  // `query` (ExampleQuery::Description) and the file's `total`, "12 of 1,000 records match "
  // and the query's description.
  static std::string StatusText(bool counting, std::int64_t count, std::string_view lastName,
                                std::string_view firstName, std::int64_t total = RecordCounter::kUnknown,
                                std::string_view query = {});

  // --- The procedure's state --------------------------------------------------------

  std::uint8_t dataOpen = 0;          // the set-up opened DataFile
  bool readFailed = false;            // a read of the list failed: the window closes
  std::uint8_t autofitColumn = 0;     // the column AutofitColumn fits
  std::int32_t lastColumnResize = 0;  // the clock at the list's last ColumnResize event
  // A ColumnResize event has been seen: before it, lastColumnResize is no clock value, and a
  // double click right after the program started must not count as a divider's.
  bool columnResizeSeen = false;
  BrowseRow row{};  // the list queue's record buffer
  qor::Queue listQueue{BrowseRowLayout(), &row};
  qor::Window window;  // QUICKWINDOW
  DataBrowseWindow browseWindow{*this};
  Toolbar toolbar;
  DataBrowseList browseList{*this};
  Locator locator;
  StringThumb thumb;
  std::vector<std::unique_ptr<OrderTab>> orderTabs;  // in sheet order after "By Name"
  WindowResizer resizer;
  DataExampleQuery query{*this};
  // The window's size, position and column widths, kept for the person between runs.
  RememberedLayout layout{"browse-window"};
  std::int32_t designedListFontSize = 0;  // the list's font size as designed (Ctrl+0)
  qor::ControlId statusLine = 0;          // the status line's text control
  std::string statusShown;                // its text as last set
  bool countStarted = false;              // the record count has been started
  std::string countedFilter;              // the list's filter when the count started
  bool searching = false;                 // a page is read under a new query's filter
  int searchPercent = 0;                  // how far that reading got (qor::BusyPercent; -1: unknown)
  // A record just added that the list does not show: its name for the status line, and
  // the selected row's view position then (the notice goes when another record is
  // selected, whatever its name).
  std::string addedNotShown;
  std::string selectedWhenAdded;
  // Other stations' changes: watched from the opening on; changesShown is the watcher's
  // count the window last showed.
  ChangeWatcher changeWatcher;
  std::uint64_t changesShown = 0;
  // Last: destroyed first, so that a count still running is waited for while the rest of
  // the procedure's state is whole.
  RecordCounter recordCounter;
};

}  // namespace quillet
