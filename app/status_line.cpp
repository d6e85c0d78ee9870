// The browse window's status line: the number of records, counted on a thread of its own,
// and the selected record's name.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/browse_data_file.h"
#include "app/browse_procedure.h"
#include "app/browse_row.h"
#include "app/data_file.h"
#include "platform/core/busy.h"
#include "platform/core/text.h"
#include "platform/storage/properties.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "resources/window_resources.h"
#include "windows/resizer_rules.h"

namespace quillet {

namespace {

// Window units between the status line and the button to its right.
constexpr std::int32_t kGapBeforeButtons = 5;
// Its height: one line of the window's font.
constexpr std::int32_t kLineHeight = 8;
constexpr const char* kNoRecords = "No records";
// "counting…", "searching…" (a percentage follows) and " — " in Windows-1252.
constexpr const char* kCounting = "counting\x85";
constexpr const char* kSearching = "searching\x85";
// A hex escape runs on over any hex digits that follow it, so the blank straight after \x97 also
// ends the escape.
constexpr const char* kSeparator = "  \x97  ";

constexpr const char* kAddedNotShown = ": added; not shown by the query";

// The list whose query is being read, on which thread, and the busy hook it replaced:
// other threads (a record count) call the hook too and get the one before.
std::atomic<BrowseDataFileProcedure::DataBrowseList*> searchingList{nullptr};
std::atomic<std::thread::id> searchingThread{};
std::atomic<qor::BusyHook> hookBeforeSearch{nullptr};

// "last name, first name", either part left out when blank.
std::string NameText(std::string_view lastName, std::string_view firstName) {
  std::string name(lastName);
  if (!firstName.empty()) name += (name.empty() ? "" : ", ") + std::string(firstName);
  return name;
}
std::string NameOf(const DataRecord& record) {
  return NameText(DataText(record, DataField::LastName), DataText(record, DataField::FirstName));
}

// Works from the right, so an inserted comma never shifts a place still to come: 1234567 gets
// commas at 4 and then 1, giving 1,234,567. The place is signed because it drops below zero for
// short numbers: 42 starts at -1 and stays as it is.
std::string WithThousands(std::int64_t n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

// Sweeps the buttons from left to right, with `from` as the first free place so far. For left 0,
// right 100, gap 5 and one button at 30 of width 20, the rooms are 0 to 25 and 55 to 100, so the
// result starts at 55 with length 45. Of equal rooms the leftmost wins; with no room the length is
// 0.
BrowseDataFileProcedure::Span BrowseDataFileProcedure::WidestGap(std::int32_t left, std::int32_t right,
                                                                 std::vector<Span> taken, std::int32_t gap) {
  std::sort(taken.begin(), taken.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  Span widest{left, 0};
  std::int32_t from = left;
  const auto consider = [&](std::int32_t to) {
    if (to - from > widest.length) widest = {from, to - from};
  };
  for (const Span& button : taken) {
    consider(std::min(right, button.start - gap));
    // The maximum keeps `from` from moving back when a button ends before an earlier, longer one
    // does.
    from = std::max(from, button.start + button.length + gap);
  }
  consider(right);
  return widest;
}

void BrowseDataFileProcedure::CreateStatusLine() {
  const qor::Rect list = qor::GetPosition(browse_window::List);
  const qor::Rect autofit = qor::GetPosition(browse_window::AutofitAll);
  // Buttons an option adds may stand on the row too, left of "Autofit all": the status
  // line takes the widest room between them.
  std::vector<Span> buttons;
  for (auto c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, 0)); c != 0;
       c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, c))) {
    const qor::Rect at = qor::GetPosition(c);
    if (qor::GetPropV(qor::prop::Type, c) == qor::ctl::Button && at.y == autofit.y && at.x < autofit.x)
      buttons.push_back({at.x, at.width});
  }
  // "Autofit all" is not among the buttons collected, so its gap is taken off the right end here.
  const Span room = WidestGap(list.x, autofit.x - kGapBeforeButtons, buttons, kGapBeforeButtons);
  statusLine = qor::CREATE(browse_window::StatusLine, qor::ctl::Text);
  // A zero statusLine also turns AnchorStatusLine and ShowStatus into no-ops.
  if (statusLine == 0) return;
  qor::SETPOSITION(statusLine, room.start, autofit.y + (autofit.height - kLineHeight) / 2, room.length, kLineHeight);
  qor::UNHIDE(statusLine);
  qor::SetPropS(qor::prop::EmptyText, browse_window::List, kNoRecords);
  ShowStatus();
}

void BrowseDataFileProcedure::AnchorStatusLine() {
  if (statusLine == 0) return;
  resizer.SetStrategy(statusLine, PlaceRule(kPlaceFromNearEdge, kPlaceFromFarEdge), kKeepHeight | kStretchRight);
}

std::string BrowseDataFileProcedure::ListFilter() {
  return qor::FILE_GET_PROPERTY(BrowseView(), qor::prop::ViewFilter);
}

// Remembers the filter it counts with, so that RunExampleQuery can tell whether a later query
// changed it.
void BrowseDataFileProcedure::RecountRecords() {
  countStarted = true;
  countedFilter = ListFilter();
  recordCounter.Start(DataFile().name(), countedFilter, qor::THREAD(), kRecordsCountedEvent);
}

ResponseCode BrowseDataFileProcedure::DataBrowseList::RequestRecordAction(RequestCode request) {
  const ResponseCode response = BrowseList::RequestRecordAction(request);
  // The page was read again after the action; another station's change the action's own
  // loop kept from the window counts too.
  const bool othersChanged = procedure_.changeWatcher.Changes() != procedure_.changesShown;
  procedure_.changesShown = procedure_.changeWatcher.Changes();
  if ((response == ResponseCode::Completed || othersChanged) && procedure_.countStarted) procedure_.RecountRecords();
  return response;
}

void BrowseDataFileProcedure::ShowFileAsItIs() {
  changesShown = changeWatcher.Changes();
  if (browseList.LOADED == 0) return;
  browseList.RefillPage(RefillMode::AroundSelection);
  if (countStarted) RecountRecords();
}

void BrowseDataFileProcedure::DataBrowseList::RefreshAfterAction(RequestCode& request, ResponseCode response) {
  const bool added = request == RequestCode::Insert && response == ResponseCode::Completed;
  const DataRecord record = DataRecordBuffer();  // the record just added, when one was
  BrowseList::RefreshAfterAction(request, response);
  procedure_.addedNotShown.clear();
  if (!added || LISTQUEUE == nullptr || FIELDS == nullptr) return;
  // A row shows the record when each of its cells holds the record's field.
  DataRecord& buffer = DataRecordBuffer();
  const DataRecord selected = buffer;
  buffer = record;
  bool shown = false;
  for (int n = 1; n <= qor::RECORDSqueue(*LISTQUEUE) && !shown; ++n) {
    qor::GETqueueptr(*LISTQUEUE, n);
    shown = FIELDS->Matches();
  }
  buffer = selected;
  if (CURRENTCHOICE >= 1 && CURRENTCHOICE <= qor::RECORDSqueue(*LISTQUEUE)) qor::GETqueueptr(*LISTQUEUE, CURRENTCHOICE);
  if (shown) return;
  procedure_.addedNotShown = NameOf(record);
  procedure_.selectedWhenAdded = procedure_.SelectedPosition();
}

void BrowseDataFileProcedure::DataBrowseList::RunExampleQuery() {
  searchingThread = std::this_thread::get_id();
  searchingList = this;
  hookBeforeSearch = qor::SetBusyHook(&WhileSearching);
  BrowseList::RunExampleQuery();
  qor::SetBusyHook(hookBeforeSearch);
  searchingList = nullptr;
  procedure_.searching = false;
  if (procedure_.countStarted && procedure_.ListFilter() != procedure_.countedFilter) procedure_.RecountRecords();
}

void BrowseDataFileProcedure::DataBrowseList::WhileSearching() {
  const qor::BusyHook before = hookBeforeSearch;
  DataBrowseList* list = searchingList;
  if (list == nullptr || std::this_thread::get_id() != searchingThread.load()) {
    if (before != nullptr) before();
    return;
  }
  BrowseDataFileProcedure& procedure = list->procedure_;
  if (procedure.searching) {
    // Uncounted (a statement a server runs whole): no share shown until counting goes on.
    const int percent = qor::BusyPercent();
    procedure.searchPercent = percent < 0 ? -1 : std::max(procedure.searchPercent, percent);
    procedure.ShowStatus();
  }
  if (before != nullptr) before();  // the windows drawn, the person's input queued
  if (qor::TAKEKEY(qor::key::Esc)) qor::StopBusyWork();
}

std::uint8_t BrowseDataFileProcedure::DataExampleQuery::Ask(std::uint8_t mode) {
  const std::uint8_t asked = ExampleQuery::Ask(mode);
  if (asked != 0) {
    procedure_.searching = true;
    procedure_.searchPercent = 0;
    procedure_.ShowStatus();
    qor::YIELD();  // shown before the reading starts
  }
  return asked;
}

std::string BrowseDataFileProcedure::SelectedPosition() const {
  const int selected = browseList.CURRENTCHOICE;
  if (selected < 1 || selected > qor::RECORDSqueue(listQueue)) return {};
  const auto* shown = static_cast<const BrowseRow*>(listQueue.row(selected));
  return std::string(qor::TrimRight({shown->VIEWPOSITION, sizeof shown->VIEWPOSITION}));
}

void BrowseDataFileProcedure::ShowStatus() {
  if (statusLine == 0) return;
  const DataRecord& record = DataRecordBuffer();
  if (!addedNotShown.empty() && SelectedPosition() != selectedWhenAdded) addedNotShown.clear();
  const bool notice = !addedNotShown.empty();
  std::string text = StatusText(!countStarted || recordCounter.Counting(), recordCounter.Count(),
                                notice ? "" : DataText(record, DataField::LastName),
                                notice ? "" : DataText(record, DataField::FirstName), recordCounter.Total(),
                                ListFilter().empty() ? std::string() : query.Description());
  if (notice) text += (text.empty() ? "" : kSeparator) + addedNotShown + kAddedNotShown;
  if (searching) text = std::string(kSearching) + (searchPercent < 0 ? "" : " " + std::to_string(searchPercent) + "%");
  if (text == statusShown) return;
  statusShown = text;
  qor::SetPropS(qor::prop::Text, statusLine, text);
}

std::string BrowseDataFileProcedure::StatusText(bool counting, std::int64_t count, std::string_view lastName,
                                                std::string_view firstName, std::int64_t total,
                                                std::string_view query) {
  std::string text;
  if (counting) {
    text = kCounting;
  } else if (count != RecordCounter::kUnknown && total != RecordCounter::kUnknown && !query.empty()) {
    text = WithThousands(count) + " of " + WithThousands(total) + (total == 1 ? " record" : " records") +
           (count == 1 ? " matches " : " match ") + std::string(query);
  } else if (count != RecordCounter::kUnknown) {
    text = WithThousands(count) + (count == 1 ? " record" : " records");
  }
  const std::string name = NameText(lastName, firstName);
  if (!name.empty()) text += (text.empty() ? "" : kSeparator) + name;
  return text;
}

}  // namespace quillet
