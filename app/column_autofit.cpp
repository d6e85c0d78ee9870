// Column autofit of the browse window: a divider double-click fits one column, "Autofit
// all" every column.
//
// A column is measured with a temporary text control in the list's font: its header,
// and each row of the list queue as the list shows that cell (the column's picture
// applied, trailing blanks off: a date column is measured on its dates, not on the day
// numbers it stores, and a padded text on the characters that show).
#include <algorithm>
#include <string>

#include "app/browse_procedure.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/list_format.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "resources/window_resources.h"
#include "windows/list_columns.h"

namespace quillet {

namespace {

// A header is given this much room beyond its text and indents.
constexpr std::int32_t kHeaderMargin = 4;

std::int32_t ListProperty(int property, qor::ControlId list, int column) {
  return static_cast<std::int32_t>(qor::GetPropV(property, list, column));
}

std::int32_t HeaderIndents(qor::ControlId list, int column) {
  return ListProperty(qor::prop::HeaderLeftIndent, list, column) +
         ListProperty(qor::prop::HeaderRightIndent, list, column) +
         ListProperty(qor::prop::HeaderDecimalOffset, list, column) +
         ListProperty(qor::prop::HeaderCenterOffset, list, column);
}

std::int32_t DataIndents(qor::ControlId list, int column) {
  return ListProperty(qor::prop::DataLeftIndent, list, column) +
         ListProperty(qor::prop::DataRightIndent, list, column) +
         ListProperty(qor::prop::DataDecimalOffset, list, column) +
         ListProperty(qor::prop::DataCenterOffset, list, column);
}

// The width of `text` drawn by the measuring control.
std::int32_t MeasuredWidth(qor::ControlId measuring, std::string_view text) {
  qor::SetPropS(qor::prop::Text, measuring, text);
  return static_cast<std::int32_t>(qor::GetPropV(qor::prop::Width, measuring));
}

}  // namespace

void BrowseDataFileProcedure::AutofitColumn() {
  const int column = autofitColumn;
  const qor::ControlId list = browseList.LISTCONTROL;
  if (column == 0 || list == 0) return;

  const qor::ControlId measuring = qor::CREATE(0, qor::ctl::Text, 0, -1);
  if (measuring == 0) return;
  qor::SETFONT(measuring, qor::GetPropS(qor::prop::FontName, list),
               static_cast<std::int32_t>(qor::GetPropV(qor::prop::FontSize, list)), -1,
               static_cast<std::int32_t>(qor::GetPropV(qor::prop::FontStyle, list)));

  std::int32_t widest = MeasuredWidth(measuring, qor::GetPropS(qor::prop::ColumnHeader, list, column)) +
                        HeaderIndents(list, column) + kHeaderMargin;

  if (qor::Queue* queue = browseList.LISTQUEUE; queue != nullptr) {
    const std::int32_t indents = DataIndents(list, column);
    for (int row = qor::RECORDSqueue(*queue); row >= 1; --row) {
      qor::GETqueueptr(*queue, row);
      widest = std::max(widest, MeasuredWidth(measuring, ShownCell(column)) + indents);
    }
  }

  if (widest != 0) qor::SetPropV(qor::prop::ColumnWidth, list, widest, column);
  qor::DESTROY(measuring);
}

void BrowseDataFileProcedure::AutofitAllColumns() {
  const int columns = ColumnCount();
  for (int column = 1; column <= columns; ++column) {
    autofitColumn = static_cast<std::uint8_t>(column);
    AutofitColumn();
    qor::YIELD();
  }
}

int BrowseDataFileProcedure::ColumnCount() const { return ListColumnCount(browse_window::List, kMaxColumns); }

std::string BrowseDataFileProcedure::ShownCell(int column) {
  const qor::ControlId list = browse_window::List;
  const std::string picture = qor::GetPropS(qor::prop::ColumnPicture, list, column);
  return std::string(qor::TrimRight(qor::FormatPicture(picture, qor::WHATqueue(listQueue, column))));
}

void BrowseDataFileProcedure::DataBrowseList::ProcessEvent() {
  BrowseList::ProcessEvent();
  if (qor::EVENT() == qor::event::HeaderPressed && qor::FIELD() == LISTCONTROL)
    procedure_.ChooseTabOfColumn(static_cast<int>(qor::GetPropV(qor::prop::ClickedColumn, LISTCONTROL)));
  if (qor::EVENT() == qor::event::ColumnResize) {
    procedure_.lastColumnResize = qor::CLOCK();
    procedure_.columnResizeSeen = true;
  }
}

bool BrowseDataFileProcedure::DataBrowseList::ProcessKey() {
  const bool handled = BrowseList::ProcessKey();
  if (qor::KEYCODE() == qor::key::MouseDouble && procedure_.columnResizeSeen &&
      qor::CLOCK() - procedure_.lastColumnResize < kDoubleClickWindow) {
    procedure_.autofitColumn = static_cast<std::uint8_t>(qor::GetPropV(qor::prop::ClickedColumn, LISTCONTROL));
    procedure_.AutofitColumn();
  }
  return handled;
}

}  // namespace quillet
