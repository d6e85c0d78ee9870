// The browse window's status line: the number of records, counted on a thread of its own,
// and the selected record's name.
#include <algorithm>
#include <limits>
#include <string>

#include "app/browse_procedure.h"
#include "app/browse_data_file.h"
#include "app/data_file.h"
#include "platform/core/text.h"
#include "platform/storage/properties.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "platform/ui/window_resource.h"
#include "resources/window_resources.h"
#include "windows/resizer_rules.h"

namespace quillet {

namespace {

// Window units between the status line and the button to its right.
constexpr std::int32_t kGapBeforeButtons = 5;
// Its height: one line of the window's font.
constexpr std::int32_t kLineHeight = 8;
constexpr const char* kNoRecords = "No records";
// "counting…" and " — " in Windows-1252.
constexpr const char* kCounting = "counting\x85";
constexpr const char* kSeparator = "  \x97  ";

std::string WithThousands(std::int64_t n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

void BrowseDataFileProcedure::CreateStatusLine() {
  const qor::Rect list = qor::GetPosition(browse_window::List);
  const qor::Rect autofit = qor::GetPosition(browse_window::AutofitAll);
  // The leftmost button on the buttons' row: others may stand left of "Autofit all".
  std::int32_t right = autofit.x;
  for (auto c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, 0)); c != 0;
       c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, c))) {
    const qor::Rect at = qor::GetPosition(c);
    if (qor::GetPropV(qor::prop::Type, c) == qor::ctl::Button && at.y == autofit.y && at.x > list.x)
      right = std::min(right, at.x);
  }
  statusLine = qor::CREATE(0, qor::ctl::Text);
  if (statusLine == 0) return;
  qor::SETPOSITION(statusLine, list.x, autofit.y + (autofit.height - kLineHeight) / 2,
                   std::max(0, right - kGapBeforeButtons - list.x), kLineHeight);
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

void BrowseDataFileProcedure::RecountRecords() {
  countStarted = true;
  countedFilter = ListFilter();
  recordCounter.Start(DataFile().name(), countedFilter, qor::THREAD(), kRecordsCountedEvent);
  ShowStatus();
}

ResponseCode BrowseDataFileProcedure::DataBrowseList::RequestRecordAction(RequestCode request) {
  const ResponseCode response = BrowseList::RequestRecordAction(request);
  if (response == ResponseCode::Completed && procedure_.countStarted) procedure_.RecountRecords();
  return response;
}

void BrowseDataFileProcedure::ShowStatus() {
  if (statusLine == 0) return;
  const DataRecord& record = DataRecordBuffer();
  const std::string text = StatusText(!countStarted || recordCounter.Counting(), recordCounter.Count(),
                                      qor::TrimRight({record.LNAME, sizeof record.LNAME}),
                                      qor::TrimRight({record.FNAME, sizeof record.FNAME}));
  if (text == statusShown) return;
  statusShown = text;
  qor::SetPropS(qor::prop::Text, statusLine, text);
}

std::string BrowseDataFileProcedure::StatusText(bool counting, std::int64_t count, std::string_view lastName,
                                                std::string_view firstName) {
  std::string text;
  if (counting)
    text = kCounting;
  else if (count != RecordCounter::kUnknown)
    text = WithThousands(count) + (count == 1 ? " record" : " records");
  std::string name(lastName);
  if (!firstName.empty()) name += (name.empty() ? "" : ", ") + std::string(firstName);
  if (!name.empty()) text += (text.empty() ? "" : kSeparator) + name;
  return text;
}

}  // namespace quillet
