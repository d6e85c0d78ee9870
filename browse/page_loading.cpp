// Filling the page: RefillPage, LoadRows and the rows they build.
//
// A page is read through the view's key from one position: forwards from the record to
// select (or from the first row's record), then topped up backwards and, with
// RETAINROW, forwards again, so that the selected record keeps its row as far as the
// data allows. Every pass reads at most the rows it still needs, so a refill costs about
// one page of reads wherever in the file it happens.
#include <algorithm>
#include <array>
#include <cstring>

#include "browse/browse_list.h"
#include "browse/wait_cursor.h"
#include "files/related_files.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"
#include "platform/ui/properties.h"

namespace quillet {

namespace {

// The longest view position the runtime makes.
constexpr std::size_t kPositionLimit = qor::kMostPositionLength;

// A view position kept aside (on the stack: no allocation on the paging path).
class SavedPosition {
 public:
  void assign(std::string_view position) {
    position = qor::TrimRight(position.substr(0, std::min(position.size(), kPositionLimit)));
    std::memcpy(bytes_.data(), position.data(), position.size());
    length_ = position.size();
  }
  bool blank() const { return length_ == 0; }
  std::string_view view() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, kPositionLimit> bytes_{};
  std::size_t length_ = 0;
};

}  // namespace

// RefillPage's working values.
struct BrowseList::RefillState {
  SavedPosition saved;         // the record to select again; blank: none
  std::int32_t rowsAbove = 0;  // rows still wanted above the selection (negative: too many)
  std::int32_t oldRow = 0;     // the selection's row before the refill (RETAINROW)
};

std::string_view BrowseList::BufferPosition() const {
  return qor::TrimRight(std::string_view(VIEWPOSITION.data(), VIEWPOSITION.size()));
}

std::string_view BrowseList::RowPosition(int row) {
  if (!positionInRecord_) {
    qor::GETqueueptr(*LISTQUEUE, row);
    return BufferPosition();
  }
  const auto* stored = static_cast<const char*>(LISTQUEUE->row(row));
  if (stored == nullptr) return {};
  // The field lies at the same offset in every stored row as in the record buffer.
  const std::ptrdiff_t offset = VIEWPOSITION.data() - static_cast<const char*>(LISTQUEUE->buffer());
  return qor::TrimRight(std::string_view(stored + offset, VIEWPOSITION.size()));
}

bool BrowseList::ListBoxVisible() const { return qor::GetPropV(qor::prop::Visible, LISTCONTROL) != 0; }

int BrowseList::VisibleRows() const { return static_cast<int>(qor::GetPropV(qor::prop::VisibleRows, LISTCONTROL)); }

void BrowseList::StorePosition() {
  const std::string position = qor::FILE_POSITIONf(*VIEW);
  qor::StoreFixed(VIEWPOSITION.data(), VIEWPOSITION.size(), position);
}

void BrowseList::SizeReadAhead(int rows) {
  // The view fetches as many records at once as the load still needs (at most
  // PAGESIZE): one row down reads two records, not a buffer page of twenty. A filtered
  // view keeps whole buffer pages, since records that fail its filter are read too.
  if (rows <= 0) return;
  const bool filtered = !qor::FILE_GET_PROPERTY(*VIEW, qor::prop::ViewFilter).empty();
  const int fetch = filtered ? PAGESIZE : std::min<int>(rows, PAGESIZE);
  qor::FILE_BUFFER(*VIEW, fetch, PAGESBEHIND, PAGESAHEAD, TIMEOUT);
}

void BrowseList::SwitchQuickScan(bool on) {
  // The primary file only; its related files read as they did.
  if (PRIMARY != nullptr) PRIMARY->SwitchQuickScan(on ? 1 : 0, 0);
}

void BrowseList::FillRowFromRecord() {
  // Every column's record field into its list-queue field (FieldRef copies texts without
  // a temporary).
  if (FIELDS != nullptr) FIELDS->SetRightFromLeft();
  if (VIEW != nullptr) StorePosition();
}

void BrowseList::LoadRows(LoadDirection direction) {
  if (LISTQUEUE == nullptr || VIEW == nullptr) return;
  qor::Queue& rows = *LISTQUEUE;
  const bool down = direction == LoadDirection::Down;
  const bool quickScan = QUICKSCAN != 0 && ITEMSTOFILL > 1;
  if (quickScan) SwitchQuickScan(true);

  // Continue from the row at this end: the view is placed just past its record, which is
  // shown already (and is not read again; if it was deleted meanwhile, its neighbour in
  // the reading direction is read all the same).
  if (qor::RECORDSqueue(rows) > 0) {
    qor::GETqueueptr(rows, down ? qor::RECORDSqueue(rows) : 1);
    qor::FILE_RESET_PASTf(*VIEW, BufferPosition());
  }

  SizeReadAhead(ITEMSTOFILL);
  while (ITEMSTOFILL > 0) {
    const Outcome read = down ? ReadNext() : ReadPrevious();
    if (read == Outcome::Notified) break;
    if (read == Outcome::Halt) break;  // reported; the window has been asked to close
    const int count = qor::RECORDSqueue(rows);
    if (count > 0 && count >= LASTITEMS) {
      qor::GETqueueptr(rows, down ? 1 : count);
      qor::DELETEqueue(rows);
    }
    FillRowFromRecord();
    if (down) {
      qor::ADDqueue(rows);
    } else {
      qor::ADDqueueptr(rows, 1);
    }
    --ITEMSTOFILL;
  }
  if (quickScan) SwitchQuickScan(false);
}

void BrowseList::Locate(RefillState& state) {
  if (state.saved.blank()) {
    CURRENTCHOICE = 1;
  } else {
    CURRENTCHOICE = 0;
    const int count = qor::RECORDSqueue(*LISTQUEUE);
    for (int row = 1; row <= count; ++row) {
      if (qor::CompareBlankPadded(RowPosition(row), state.saved.view()) == 0) {
        CURRENTCHOICE = row;
        break;
      }
    }
  }
  if (RETAINROW != 0) state.rowsAbove = state.oldRow - CURRENTCHOICE;
}

void BrowseList::RefillPage(RefillMode mode) {
  if (LISTQUEUE == nullptr || VIEW == nullptr) return;
  if (ACTIVEINVISIBLE == 0 && !ListBoxVisible()) {
    LOADPENDING = 1;
    return;
  }
  LOADED = 1;
  LOADPENDING = 0;
  WaitCursor wait;
  qor::Queue& rows = *LISTQUEUE;
  RefillState state;
  bool startedEmpty = false;

  if (CURRENTCHOICE == 0) CURRENTCHOICE = 1;
  // A page that shrank keeps the selection on its last row at most, so that the record
  // to select is still read into the page.
  if (LASTITEMS > 0 && CURRENTCHOICE > LASTITEMS) CURRENTCHOICE = LASTITEMS;

  if (mode == RefillMode::FromViewPosition) {
    if (RETAINROW != 0) state.rowsAbove = CURRENTCHOICE - 1;
  } else if (qor::RECORDSqueue(rows) > 0) {
    const int count = qor::RECORDSqueue(rows);
    state.saved.assign(RowPosition(CURRENTCHOICE <= count ? CURRENTCHOICE : count));
    qor::FILE_RESETf(*VIEW, RowPosition(1));
  } else {
    startedEmpty = true;
    RepositionAtStart();
  }
  if (RETAINROW != 0) state.oldRow = CURRENTCHOICE;

  qor::FREEqueue(rows);
  ITEMSTOFILL = LASTITEMS - state.rowsAbove;
  LoadRows(LoadDirection::Down);
  const bool firstPassShort = ITEMSTOFILL != 0;  // the data ended before the page was full
  if (state.saved.blank() && qor::RECORDSqueue(rows) > 0) state.saved.assign(RowPosition(1));
  Locate(state);

  if (qor::RECORDSqueue(rows) == 0) RepositionAtStart();
  ITEMSTOFILL = ALLOWUNFILLED != 0 ? 0 : LASTITEMS - qor::RECORDSqueue(rows);
  if (!startedEmpty && (ITEMSTOFILL != 0 || state.rowsAbove > 0)) {
    ITEMSTOFILL = std::max(ITEMSTOFILL, state.rowsAbove);
    LoadRows(LoadDirection::Up);
    if (state.saved.blank() && qor::RECORDSqueue(rows) > 0) {
      state.saved.assign(RowPosition(qor::RECORDSqueue(rows)));
    }
    Locate(state);
  }

  if (RETAINROW != 0 && (state.rowsAbove < 0 || (qor::RECORDSqueue(rows) < LASTITEMS && !firstPassShort))) {
    ITEMSTOFILL = std::max(-state.rowsAbove, LASTITEMS - qor::RECORDSqueue(rows));
    LoadRows(LoadDirection::Down);
    Locate(state);
  }

  while (qor::RECORDSqueue(rows) > LASTITEMS) {
    if (state.rowsAbove < 0) {
      qor::GETqueueptr(rows, 1);
      ++state.rowsAbove;
      --CURRENTCHOICE;
    } else {
      qor::GETqueueptr(rows, qor::RECORDSqueue(rows));
    }
    qor::DELETEqueue(rows);
  }
  if (CURRENTCHOICE == 0) CURRENTCHOICE = 1;

  if (RowCount() != 0) {
    CopyRowToRecord();
  } else {
    qor::FILE_CLEAR(VIEW->primary());
  }
}

}  // namespace quillet
