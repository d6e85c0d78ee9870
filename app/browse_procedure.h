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
// The keys a desktop user tries (window_keys.cpp): Esc closes the window as "Close"
// does; Ctrl+C on the list, and "Copy" on its popup menu, put the selected row on the
// clipboard as the list shows it, its cells separated by tabs.
//
// Editing (--edit, --edit=form): the Insert, Change and Delete buttons are the browse
// list's; with --edit the list edits records in place, with --edit=form its update
// procedure is the form UpdatePerson (update_person.h), which ExecuteOther runs.
//
// Main thread only; one call at a time.
#pragma once

#include <cstdint>
#include <string>

#include "app/browse_row.h"
#include "browse/browse_list.h"
#include "browse/locator.h"
#include "browse/string_thumb.h"
#include "errors/outcome.h"
#include "platform/core/queue.h"
#include "platform/ui/events.h"
#include "platform/ui/windows.h"
#include "query/example_query.h"
#include "windows/toolbar.h"
#include "windows/window_controller.h"
#include "windows/window_resizer.h"

namespace qor {
class View;
}

namespace quillet {

class BrowseDataFileProcedure {
 public:
  // The window controller of QUICKWINDOW.
  class DataBrowseWindow : public WindowController {
   public:
    explicit DataBrowseWindow(BrowseDataFileProcedure& procedure) : procedure_(procedure) {}

    // Takes PendingRequest, runs the base set-up (its non-Proceed answer is returned at
    // once), opens the data file through DataRelations, sets the browse list, locator,
    // thumb and columns up, shows the window and sets the resizer up. Failures to open
    // are reported through AppErrors by the parts concerned; the set-up goes on.
    Outcome Setup() override;
    // The base tear-down; then, when the set-up opened the data file, closes it.
    Outcome Teardown() override;
    // "Autofit all" fits every column first and gives the list the focus; then the base
    // handling ("Close" closes the window with response Cancelled).
    Outcome OnAccepted() override;
    // Runs the update form (UpdatePerson) for procedure kUpdatePersonProcedure with
    // `request` and answers its response; any other procedure: the base (Cancelled).
    ResponseCode ExecuteOther(std::int32_t procedure, RequestCode request) override;
    // Esc closes the window with response Cancelled; Ctrl+C on the list and the popup
    // menu's "Copy" copy the selected row; each of them is dealt with (Notified) here.
    // Every other event goes to the base dispatch.
    Outcome Dispatch() override;

   private:
    BrowseDataFileProcedure& procedure_;
  };

  // The browse list of the window, with the divider double-click of column autofit.
  class DataBrowseList : public BrowseList {
   public:
    explicit DataBrowseList(BrowseDataFileProcedure& procedure) : procedure_(procedure) {}

    // The base operation; then, for a column-resize event (30), remembers the clock.
    void ProcessEvent() override;
    // The base operation; then, for a double click (key code 5) less than half a second
    // after the last column-resize event, fits the column the click hit. Answers the base
    // operation's result.
    bool ProcessKey() override;

   private:
    BrowseDataFileProcedure& procedure_;
  };

  // How long after a column-resize event a double click still fits the column, in
  // hundredths of a second (the runtime's clock).
  static constexpr std::int32_t kDoubleClickWindow = 50;
  // The event the popup menu's "Copy" posts to the list.
  static constexpr int kCopyRowEvent = qor::event::FirstProgramEvent;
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
  // Puts the selected row on the clipboard: its cells as the list shows them, separated
  // by tabs. Nothing when the list is empty.
  void CopySelectedRow();

  // --- The procedure's state --------------------------------------------------------

  std::uint8_t dataOpen = 0;            // the set-up opened DataFile
  std::uint8_t autofitColumn = 0;       // the column AutofitColumn fits
  std::int32_t lastColumnResize = 0;    // the clock at the list's last event 30
  // An event 30 has been seen: before it, lastColumnResize is no clock value, and a
  // double click right after the program started must not count as a divider's.
  bool columnResizeSeen = false;
  BrowseRow row{};                      // the list queue's record buffer
  qor::Queue listQueue{BrowseRowLayout(), &row};
  qor::Window window;                   // QUICKWINDOW
  DataBrowseWindow browseWindow{*this};
  Toolbar toolbar;
  DataBrowseList browseList{*this};
  Locator locator;
  StringThumb thumb;
  WindowResizer resizer;
  ExampleQuery query;
};

}  // namespace quillet
