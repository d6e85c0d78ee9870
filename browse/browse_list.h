// BrowseList: a list box that shows the records of a view one page at a time.
//
// The browse list is the view manager of its view (it derives from ViewManager), and its
// sort orders are the view manager's, extended by a locator, reset fields and a thumb.
// Its list queue (owned by the window procedure, displayed by the list box) never holds
// more than one page of rows: each row is a copy of the displayed record fields plus the
// record's view position, and further records are read from the view whenever the user
// scrolls past the rows held. Every step (a row, a page, either end, a thumb jump) reads
// about one page through the view's key, whatever the size of the file.
//
// Set-up, by the window procedure, in this order: Setup (which registers the list with
// its window controller); for each sort order the thumb's own set-up, DefineSortOrder,
// optionally SetSortLocator and the locator's set-up; BindColumn / BindLongColumn once
// per displayed column, in column order. The window controller then arms the keys
// (ArmListKeys), performs the first load through its first reset (ReapplySort) and
// finally calls Teardown.
//
// Every call between the operations below goes through the table of virtual operations,
// so a derived class that replaces one operation changes every operation that calls it.
// The table keeps the slot order: the view manager's eighteen operations, then the
// browse list's own, from RequestRecordAction to RefreshControls.
//
// The browse list owns its sort-order queue (and each sort order's reset-field list),
// its column pair list, its popup menu, its cell-editor list and the editors registered
// to be freed. It does not own the list queue, the locators, the thumbs, the view, the
// related-files manager or the window controller.
//
// Threads: used on the thread of the window procedure that owns it; no locks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "errors/outcome.h"
#include "files/field_pair_list.h"
#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "views/sort_order.h"
#include "views/view_manager.h"
#include "windows/registered_browse.h"
#include "windows/request_codes.h"

namespace quillet {

class BrowseQuery;
class CellEditor;
class LocatorBase;
class PopupMenu;
class ThumbBase;
class Toolbar;
class WindowController;

// One sort order of a browse list (a record of SORT): the view manager's sort order
// followed by the browse list's own fields.
struct BrowseSortOrder {
  SortOrder VIEWORDER;              // FILTER, FREEELEMENT, LIMITTYPE, MAINKEY, ORDER, RANGELIST
  LocatorBase* LOCATOR = nullptr;   // the sort order's locator; none when null
  FieldPairList* RESETS = nullptr;  // reset fields: (watched field, saved copy); owned
  ThumbBase* THUMB = nullptr;       // the sort order's scroll-thumb mapper; none when null
};

// One cell editor by column (a record of EDITLIST), kept in ascending FIELD order.
struct EditListEntry {
  std::int32_t FIELD = 0;         // list column (1-based)
  std::uint8_t FREEUP = 0;        // the browse list frees the editor in Teardown
  CellEditor* CONTROL = nullptr;  // none: the column is not editable
};

// How RefillPage finds the record to select.
enum class RefillMode : std::uint8_t {
  AroundSelection = 1,   // rebuild the page shown: from the first row's record, selecting the selected record again
  FromViewPosition = 2,  // the caller positioned the view at the record to select
};

// The direction of LoadRows.
enum class LoadDirection : std::uint8_t {
  Up = 1,    // read backwards; each new row goes in front of the first
  Down = 2,  // read forwards; each new row goes after the last
};

class BrowseList : public ViewManager, public RegisteredBrowse {
 public:
  BrowseList() = default;
  ~BrowseList() override;

  // --- Set-up (non-virtual) ----------------------------------------------------------

  // Binds the list box, the list queue's view-position field (`positionLength` bytes
  // at `positionField`, inside the list queue's record buffer), the window controller,
  // the primary file's related-files manager, the list queue and the view; creates the
  // sort-order queue, the column pair list, the popup menu and the cell-editor list;
  // sets RETAINROW; sets the view manager up with SORT as its order queue; and
  // registers the list with the window controller (AddBrowse). Reports nothing.
  void Setup(qor::ControlId list, std::int32_t positionLength, char* positionField, WindowController& window,
             RelatedFiles& primary, qor::Queue& listQueue, qor::View& view);
  // Appends a sort order for `key` with `thumb` (or none), makes it current and answers
  // the number of sort orders.
  std::uint8_t DefineSortOrder(ThumbBase* thumb, qor::Key* key);
  // Sets the current sort order's locator.
  void SetSortLocator(LocatorBase* locator);
  // Adds the displayed column (record text field, list-queue text field) to FIELDS.
  void BindColumn(char* recordField, std::uint32_t recordLength, char* queueField, std::uint32_t queueLength);
  template <std::size_t R, std::size_t Q>
  void BindColumn(char (&recordField)[R], char (&queueField)[Q]) {
    BindColumn(recordField, R, queueField, Q);
  }
  // Adds a numeric column: a signed 32-bit record field (a number or a date) and its
  // list-queue field. References, because record fields of packed records cannot be
  // bound to C++ references (WHAT / RecordLayout::ref give them).
  void BindLongColumn(qor::FieldRef recordField, qor::FieldRef queueField);
  // Registers `editor` for list column `column` (none: the column is not editable), in
  // column order. With `freeUp` the browse list deletes the editor in Teardown; without,
  // it stays the caller's.
  void RegisterCellEditor(CellEditor* editor, std::int32_t column, bool freeUp);

  // --- Virtual operations, in slot order (after the view manager's eighteen) ---------
  //
  // Of the view manager's, the browse list replaces RefreshRange (slot 3), Teardown
  // (slot 7), ReadNext (slot 8) and ReadPrevious (slot 10).

  // Tells whether a reload is due and marks it (LOADPENDING): the list box's visible
  // row count changed, the range limit changed, or a reset field differs from its
  // saved copy.
  bool RefreshRange() override;
  // Releases the sort orders (their thumbs' tables and reset lists), the view manager's
  // part, SORT, FIELDS, the popup menu, the query object and the cell editors given to
  // be freed. Right after Setup it releases everything without error; a second call
  // does nothing.
  void Teardown() override;
  // The view manager's ReadNext; at the end of the data the reset fields get back their
  // saved values; after a read error the current window is asked to close (the CloseWindow event).
  Outcome ReadNext() override;
  // As ReadNext, backwards.
  Outcome ReadPrevious() override;

  // Starts an insert (1), change (2) or delete (3) of the selected record through the
  // update procedure or in place; repeats while the navigation request asks for more.
  // Answers the last response.
  virtual ResponseCode RequestRecordAction(RequestCode request);
  // Carries out a request in the list box itself (edit_in_place.cpp), for a list without
  // an update procedure; `request` may be changed by the refresh that follows. Answers
  // Completed when the row was saved (or deleted), else Cancelled.
  //   Delete: DeleteWithRelations, which asks first; then the page is refreshed.
  //   Insert: a row for the new record (PrimeNewRecord made it) goes after the selected
  //     row, in the last row's place when that one is selected; a full page loses its
  //     last row. Change: the selected row, its record read again (watched) and shown
  //     as it now is, from the column the last edit left the program-wide edit column
  //     at (cell_editor.h), or the double-clicked column.
  //   Each column gets its editor (a TextCellEditor unless one is registered; a column
  //     registered without one is greyed and skipped). The editor of the edit column lies
  //     over its cell; Tab and Shift+Tab or a click move it between cells. Tab past the
  //     last column, Enter, Up and Down, and the focus going elsewhere (another row, a
  //     control, the window resizing) complete the row by TABACTION, ENTERACTION,
  //     ARROWACTION and FOCUSLOSSACTION: save it (AddRecord for an insert,
  //     UpdateWithRelations for a change), abandon it, or ask kSaveRecord; the window
  //     asked to close always asks it (Cancel keeps the window open); an unchanged row
  //     is abandoned without a question. Esc abandons it (an insert's row goes and its
  //     record numbered in advance is withdrawn). A failed save, a Cancel, or a text an
  //     editor refuses keeps the person in the row. A save refused because another
  //     station changed the record shows that station's values in the cells not typed
  //     in; the next save writes the typed cells over them. The settings' bit 8 goes on with the
  //     next (Up: previous) record through the navigation request, ARROWACTION's bit 16
  //     in the same column. Events for other controls and the window's close and size
  //     events are handled after the edit.
  //   With no editable column the edit does not start.
  // The edit runs a nested event loop of the window; the list's double click is off
  // meanwhile. Afterwards the page is refreshed (RefreshAfterAction).
  virtual ResponseCode EditRowInPlace(RequestCode& request);
  // Reads up to ITEMSTOFILL rows in `direction`, continuing from the last row (Down) or
  // the first row (Up) and skipping that row's own record; rows beyond the page drop
  // off at the other end. ITEMSTOFILL keeps the rows that were not read. A read error
  // ends it at once (the rows read so far stay).
  virtual void LoadRows(LoadDirection direction);
  // After an update procedure or an edit returned `response` for `request`: rebuilds
  // the page, then follows the window's navigation request (which may make `request`
  // an insert of another record).
  virtual void RefreshAfterAction(RequestCode& request, ResponseCode response);
  // Rebuilds the page at the key value in the record buffer.
  virtual void RelocateFromBuffer();
  // Rebuilds the page at the primary file's current record.
  virtual void RelocateFromFile();
  // Gives the current sort order's thumb (when it needs bounds) the free-element values
  // of the view's first and last records. Leaves the first record in the buffer.
  virtual void RecomputeThumbBounds();
  // Refills the page: around the selected record or from the view's position. The
  // selection survives; with RETAINROW it keeps its row of the list box as far as the
  // data allows. Deferred (LOADPENDING) while the list box is invisible, unless
  // ACTIVEINVISIBLE.
  virtual void RefillPage(RefillMode mode);
  // SwitchSortOrder with the current sort order.
  bool ReapplySort(bool force) override;
  // Moves to the first (the ScrollTop event) or last (the ScrollBottom event) record.
  virtual void JumpToEnd(int event);
  // Moves one row up (the ScrollUp event) or down (the ScrollDown event), reading a row at the edge.
  virtual void StepOneRow(int event);
  // Moves one page up (the PageUp event) or down (the PageDown event).
  virtual void StepOnePage(int event);
  // Sets the alert keys of the list box, the locators' keys and the popup items.
  void ArmListKeys() override;
  // Builds the list queue's record buffer from the record: every bound column, and the
  // view's current position.
  virtual void FillRowFromRecord();
  // Makes sort order `order` (0 counts as 1) current and reloads the page when the
  // order changed, a reload is due or pending, nothing was loaded yet, or `force`.
  // True when the page was rebuilt.
  virtual bool SwitchSortOrder(std::uint8_t order, bool force);
  // Reacts to the window's current event.
  void ProcessEvent() override;
  // Handles an alert key on the list box; true when it was handled.
  virtual bool ProcessKey();
  // Lets the user filter by example values: when QUERY's Ask answers non-zero, its
  // BuildFilterText becomes the named filter "9 - QBE" of the current sort order (of
  // every sort order with QUERYSHARED) and the page is rebuilt under it. A filter the
  // view refuses is reported as kViewOpenError; the query filters then go back to what they
  // were and the list stays as it was.
  virtual void RunExampleQuery();
  // Follows the list box's new selection (the NewSelection event).
  virtual void FollowSelection();
  // Dispatches the scroll events ScrollUp to ScrollBottom (0: the event being handled); nothing on an empty
  // list. Ends with SyncAfterMove.
  virtual void ScrollByEvent(int event = 0);
  // Translates a toolbar navigation request (2004 to 2009) into a scroll, then
  // refreshes the window and re-reads the selected records. Other values do nothing.
  virtual void ScrollByToolbar(std::int32_t request);
  // Copies the selected row into the record fields (an empty list clears them).
  virtual void CopyRowToRecord();
  // Re-reads the selected row's record by its view position, watched for changes by
  // other stations.
  void RereadSelectedRecord() override;
  // Re-reads the selected row's record, watched, for a change to start from. False when
  // there is no record to change; a record another station deleted meanwhile is reported
  // (error_id::kDeletedElsewhere), so that its row leaving the list is not silent.
  bool TakeSelectedRecordForChange();
  // Brings the locator's display, the buttons, the scroll bar, the toolbar and the
  // list box's selected row up to date.
  void RefreshControls() override;

  // Marks the list as opened to select a record (SELECTING); the window controller
  // calls it at registration.
  void SetSelecting(bool selecting) override;

  // --- Non-virtual operations ----------------------------------------------------------

  // Number of rows; enables the locator's entry control when there are rows, disables
  // it otherwise; an empty list has CURRENTCHOICE 0.
  int RowCount();
  // Shows CURRENTCHOICE as the list box's selected row and posts event 2 to it.
  void PostSelection();
  // Copies each reset field into its saved copy.
  void SnapshotResetFields();
  // Gives each reset field back its saved copy.
  void RestoreResetFields();
  // After a move: PostSelection, the locator follows, the thumb is placed by row when
  // the sort order has no thumb.
  void SyncAfterMove();
  // The user dragged the scroll bar's thumb (the ScrollDrag event on the list box).
  void FollowThumbDrag();
  // Shows or hides the scroll bar and places its thumb.
  void PlaceThumb();
  // Places the thumb without a thumb object: from the row when the whole result is
  // loaded, else at an end when the last move ran into it, else in the middle.
  void PlaceThumbByRow();
  // A control other than the list's buttons was accepted: when it is the current
  // locator's entry control and the locator accepts the entry, repositions the view at
  // the record buffer's free key component, focuses the list and refills the page.
  void HandleLocatorAccepted();

  // The current sort order (SORT's record buffer); null before Setup.
  BrowseSortOrder* CurrentSort() const { return sort_; }

  // --- Fields, after the view manager's, in declared order ---------------------------

  std::uint8_t ACTIVEINVISIBLE = 0;  // refill even while the list box is invisible
  std::uint8_t ALLOWUNFILLED = 0;    // a page that runs into the end of the data stays short
  std::uint8_t ARROWACTION = 0;      // edit in place: Up and Down keys
  std::uint16_t ASKPROCEDURE = 0;    // update procedure; 0: edit in place
  qor::ControlId CHANGECONTROL = 0;
  std::int32_t CURRENTCHOICE = 0;  // selected row (1-based); 0 when the list is empty
  std::int32_t CURRENTEVENT = 0;   // the scroll event (3 to 8) last handled
  qor::ControlId DELETECONTROL = 0;
  qor::Queue* EDITLIST = nullptr;    // EditListEntry by column; owned
  std::uint8_t ENTERACTION = 0;      // edit in place: Enter
  FieldPairList* FIELDS = nullptr;   // displayed columns: (record field, list-queue field); owned
  std::uint8_t FILELOADED = 0;       // the list queue holds the whole result set
  std::uint8_t FOCUSLOSSACTION = 0;  // edit in place: focus leaving the editor
  std::uint8_t HASTHUMB = 0;         // the list box was designed with a vertical scroll bar
  std::uint8_t HIDESELECT = 0;       // hide the Select button when not selecting
  qor::ControlId INSERTCONTROL = 0;
  std::int32_t ITEMSTOFILL = 0;  // rows the current load still has to read; afterwards the ones not read
  std::int32_t LASTCHOICE = 0;   // the row chosen by the user's last new selection
  std::int32_t LASTITEMS = 0;    // the page size: the list box's visible rows when last read
  qor::ControlId LISTCONTROL = 0;
  qor::Queue* LISTQUEUE = nullptr;  // the rows shown; owned by the window procedure
  std::uint8_t LOADED = 0;          // a page has been filled
  std::uint8_t LOADPENDING = 0;     // a refill is due and not done yet
  std::uint8_t RETAINROW = 0;       // a refill keeps the selected record on its row
  qor::ControlId PRINTCONTROL = 0;
  std::uint16_t PRINTPROCEDURE = 0;
  PopupMenu* POPUP = nullptr;    // the list's popup menu; owned
  BrowseQuery* QUERY = nullptr;  // query by example; none by default; released by Teardown
  qor::ControlId QUERYCONTROL = 0;
  std::uint8_t QUERYSHARED = 0;  // a query filter applies to every sort order
  std::uint8_t QUICKSCAN = 0;    // quick scan on while several rows are read at once
  qor::ControlId SELECTCONTROL = 0;
  std::uint8_t SELECTING = 0;       // the window was opened to select a record
  qor::Queue* SORT = nullptr;       // BrowseSortOrder; the view manager's ORDER queue; owned
  std::uint8_t STARTATCURRENT = 0;  // the first load starts at the key value in the record buffer
  std::uint8_t TABACTION = 0;       // edit in place: Tab and Shift+Tab
  Toolbar* TOOLBAR = nullptr;       // when set, its buttons are redisplayed with the window
  qor::ControlId TOOLCONTROL = 0;
  std::span<char> VIEWPOSITION;        // the list queue's field holding each row's view position
  WindowController* WINDOW = nullptr;  // the owning window controller

 protected:
  // The selected row's view position as the list queue's record buffer holds it.
  std::string_view BufferPosition() const;

 private:
  // RefillPage's search for the remembered position among the rows.
  struct RefillState;
  void Locate(RefillState& state);
  // The view position stored in row `row`, read without fetching the row when the
  // view-position field lies inside the list queue's record.
  std::string_view RowPosition(int row);
  // The view's current position into the list queue's view-position field.
  void StorePosition();
  void SwitchQuickScan(bool on);
  // Lets the view fetch `rows` records at once for the load that follows.
  void SizeReadAhead(int rows);
  void WriteCurrentSort();
  bool ListBoxVisible() const;
  int VisibleRows() const;
  std::int32_t NavigationRequest() const;

  BrowseSortOrder* sort_ = nullptr;  // SORT's record buffer
  bool positionInRecord_ = false;    // VIEWPOSITION lies inside LISTQUEUE's record
  BrowseSortOrder sortEntry_;
  EditListEntry editEntry_;  // EDITLIST's record buffer
};

}  // namespace quillet
