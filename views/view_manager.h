// ViewManager: drives one runtime view (an ordered, filtered record set over a primary
// file) through a list of sort orders.
//
// Every sort order is bound to a key of the primary file and carries its own order
// expression, its own range limit (key-component values or bounds) and its own named
// filters. From the current sort order the manager composes the view's order and filter
// texts and hands them to the runtime, opens and positions the view, and reads records
// forwards and backwards, passing each record through the overridable CheckRecord.
//
// Calling order: every file of the view is opened through its file manager first; then
// Setup; AddKeyOrder once per sort order (each becomes current); optionally
// DeclareRangeLimit, SetOrderText, SetNamedFilter / SetFilterText on the current order;
// then Reposition / ReadNext / ReadPrevious as needed; CloseView; Teardown last.
//
// Failures are reported by error id with the primary file manager's RaiseError: open,
// order, filter and position failures as kViewOpenError ("View Open Error"; the view stays in
// use, its filter and range limits ignored), read failures as kRetrievalError ("Record Retrieval
// Error").
//
// A derived class (the browse list) may supply its own sort-order queue whose records
// begin with a SortOrder; the manager then works on that queue's record buffer and does
// not dispose of it.
//
// Threads: used on the thread of the window procedure that owns it; no locks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "errors/outcome.h"
#include "platform/core/field_ref.h"
#include "platform/core/queue.h"
#include "views/sort_order.h"

namespace qor {
class File;
class Key;
class View;
}  // namespace qor

namespace quillet {

class FileManager;
class RelatedFiles;

// What CheckRecord answers about the record just read.
enum class RecordVerdict : std::uint8_t {
  Take = 0,  // the record belongs to the result
  Stop = 1,  // the record and everything after it lie outside the result
  Skip = 2,  // the record is passed over (any value above 1 counts as Skip)
};

class ViewManager {
 public:
  ViewManager() = default;
  ViewManager(const ViewManager&) = delete;
  ViewManager& operator=(const ViewManager&) = delete;
  virtual ~ViewManager();

  // --- Set-up (non-virtual) ----------------------------------------------------------

  // Binds the view and the primary file's related-files manager, adopts `orderQueue`
  // (whose records begin with a SortOrder; the manager does not own it) or, when null,
  // creates a SortOrder queue it owns, sets the buffering defaults (pages of 20, 2
  // behind, 0 ahead, timeout 60) and makes every file of the view usable
  // (BindViewFiles). The view stays closed. Reports nothing itself.
  void Setup(qor::View& view, RelatedFiles& primary, qor::Queue* orderQueue = nullptr);

  // Appends a sort order for `key` (null: an order without key and with empty order
  // text), makes it current and answers its number (1-based). Its range list is created
  // empty, its limit kind is LimitNone, FREEELEMENT refers to the key's first component
  // and the order text is the key's order expression from component 1.
  std::uint8_t AddKeyOrder(qor::Key* key);

  // Declares the current sort order's range limit: kind `kind` (limit::) over the
  // buffered pairs (left, right), appended in order after any earlier pairs were
  // dropped. Pair i belongs to key component i (for LimitRange the last two pairs are
  // the lower and upper bound of one component). For LimitLinked the buffers start as
  // the right values, so that the first RefreshRange follows only later changes. The
  // limit reaches the view with the next ComposeFilter. Does nothing without a current
  // sort order.
  void DeclareRangeLimit(std::uint8_t kind, std::initializer_list<std::pair<qor::FieldRef, qor::FieldRef>> pairs);

  // Makes every file of the view usable: for each file of the view its manager's
  // EnsureOpen (completing a lazy open), stopping at the first that fails (the manager
  // reports it; a file never opened through its manager is kUsedBeforeOpen).
  void BindViewFiles();

  // --- Virtual operations, in slot order ---------------------------------------------

  // Builds the current sort order's filter text (range-limit conditions, then every
  // named filter in parentheses, descending id) and sets it on the view, also when it
  // is empty (which clears any filter). A refused filter raises kViewOpenError.
  virtual void ComposeFilter();
  // Sets the current sort order's order text on the view; a refusal raises kViewOpenError.
  virtual void SendOrder();
  // Follows changed range-limit values (see limit::). True when they changed and the
  // filter was recomposed.
  virtual bool RefreshRange();
  // Closes the view when it is open; OPENED is 0 afterwards in any case.
  virtual void CloseView();
  // The field name (order term) of the first key component the range limit leaves free;
  // empty when there is none.
  virtual std::string FreeComponentName();
  // The number of the first key component the range limit leaves free, 0 when none.
  // With no range limit: 1 for a key with at least one component.
  virtual std::uint8_t FreeComponentPosition();
  // Releases every sort order's range list, named filters and texts (writing each
  // record back), then the sort-order queue when the manager owns it. Does not close
  // the view. Without a queue it does nothing.
  virtual void Teardown();
  // Reads the next record of the view that CheckRecord takes. Proceed: a record is in
  // the buffers; Notified: no further record (end of the view, or CheckRecord said
  // Stop); Halt: a read failure was reported as kRetrievalError.
  virtual Outcome ReadNext();
  // Opens the view once (open failure: kViewOpenError, and the later steps still run), hands
  // it the buffering values, sends the order and composes the filter. Nothing when open.
  virtual void OpenView();
  // As ReadNext, backwards.
  virtual Outcome ReadPrevious();
  // Prepares the primary record for an insert under the current range limit: clears
  // every file's buffer of the view (unless keepBuffers), assigns the limit's values to
  // their key components and lets the file manager fill initial and automatic values.
  virtual void PrimeNewRecord(bool keepBuffers);
  // Opens the view if needed and positions it for sequential reading: 0 at the start of
  // the order, n > 0 at the values that the first n order components hold in the record
  // buffers. A refusal raises kViewOpenError.
  virtual void Reposition(std::uint8_t components);
  // Reposition(0).
  virtual void RepositionAtStart();
  // SetNamedFilter("5 Standard", text).
  virtual void SetFilterText(std::string_view text);
  // Adds, replaces or (with empty or blank text) removes the named filter `id` (cut or
  // padded to 30 characters) of the current sort order. The sort order's filter queue
  // is created by the first call and stays, also when emptied.
  virtual void SetNamedFilter(std::string_view id, std::string_view filterText);
  // Replaces the current sort order's order text (empty or blank text: empty).
  virtual void SetOrderText(std::string_view text);
  // Makes sort order `order` current (0 counts as 1). True when that changed the
  // current sort order; false when it was current already or does not exist.
  virtual bool SelectSortOrder(std::uint8_t order);
  // Judges the record just read. This class takes every record.
  virtual RecordVerdict CheckRecord();

  // --- State for derived classes and tests ---------------------------------------------

  // The current sort order (the ORDER queue's record buffer); null before Setup.
  SortOrder* CurrentOrder() const { return current_; }
  // The primary file's manager (PRIMARY's ME); null before Setup.
  FileManager* PrimaryManager() const;
  // The filter text ComposeFilter builds for the current sort order, without setting
  // it on the view.
  std::string ComposedFilterText() const;
  // The text of the current sort order's named filter `id`; empty when it has none.
  std::string NamedFilterText(std::string_view id) const;
  // True when the view refused the text of the last ComposeFilter (which raised kViewOpenError;
  // the view then filters nothing).
  bool FilterRefused() const { return filterRefused_; }
  // True when a read since the last ForgetCancelledRead was cancelled (told to stop while
  // it searched, qor::StopBusyWork): the read then ended as at the end of the data, with no
  // error shown.
  bool ReadCancelled() const { return readCancelled_; }
  void ForgetCancelledRead() { readCancelled_ = false; }

  // --- Fields, in declared order -------------------------------------------------------

  std::uint8_t DISPOSEORDER = 0;    // the manager created ORDER and disposes of it
  std::uint8_t OPENED = 0;          // the view is open
  qor::Queue* ORDER = nullptr;      // every sort order; its record buffer is the current one
  std::uint16_t PAGESAHEAD = 0;     // read-ahead pages of the view's buffering
  std::uint16_t PAGESBEHIND = 0;    // pages kept behind
  std::uint16_t PAGESIZE = 0;       // records per buffered page
  RelatedFiles* PRIMARY = nullptr;  // the primary file with its relations
  std::uint16_t TIMEOUT = 0;        // buffering timeout (seconds)
  qor::View* VIEW = nullptr;        // the view that is driven

 private:
  Outcome ReadOne(bool forward);
  // The number of files of the view, and its i-th file (null when unknown).
  int ViewFileCount() const;
  qor::File* ViewFileAt(int i) const;
  void WriteCurrentOrder();
  void RaiseOnFailure(std::uint16_t id);
  // The text of the range-limit part of the filter (empty for none).
  void AppendLimitText(std::string& text) const;

  SortOrder* current_ = nullptr;  // the ORDER queue's record buffer
  SortOrder ownOrder_;            // record buffer of an ORDER queue of the manager's own
  NamedFilter filter_;            // record buffer of every FILTER queue
  bool filterRefused_ = false;
  bool readCancelled_ = false;
};

// The value of a range-limit pair as it is written into a filter: a text (LEFT a text
// field) as a single-quoted literal of RIGHT's text (at most 1999 characters) with each
// quote doubled, wrapped in UPPER(...) when `name` contains "UPPER("; any other value in
// its ordinary text form.
std::string FormatLimitValue(std::string_view name, const qor::FieldRef& left, const qor::FieldRef& right);

}  // namespace quillet
