// The browse window's tabs of the orders the data file declares (browse_procedure.h).
#include <cstdlib>

#include "app/browse_procedure.h"
#include "app/data_file.h"
#include "app/dictionary.h"
#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"
#include "platform/storage/file.h"
#include "platform/ui/controls.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "resources/window_resources.h"

namespace quillet {

namespace {

// An order's thumb: letters and digits (towns, postcodes), samples computed between the
// view's first and last values.
constexpr std::uint8_t kOrderThumbLetters = thumb_option::Letters | thumb_option::Digits;
// The field that ends every declared order and leads the name key.
constexpr int kLastNameField = 1;

// The list shows field n of DataRecord in column n, for the fields it has columns of.
int ColumnOfField(int field, int columns) { return field >= 1 && field <= columns ? field : 0; }

}  // namespace

// Names a tab after its order's components, leaving out last-name fields at the end. The first
// component stays in any case, so an order by last name alone still has a name. Components 5 and
// 1, with column 5 headed "City", give "By City"; a field without a column is named from its label
// in the layout.
std::string BrowseDataFileProcedure::OrderTabText(const qor::KeyDecl& order) {
  std::size_t shown = order.components.size();
  while (shown > 1 && order.components[shown - 1].field == kLastNameField) --shown;
  std::string text = "By ";
  for (std::size_t i = 0; i < shown; ++i) {
    const int field = order.components[i].field;
    const int column = ColumnOfField(field, ColumnCount());
    std::string name = column != 0 ? qor::GetPropS(qor::prop::ColumnHeader, browse_window::List, column)
                                   : qor::ColumnNameOf(DataFile().layout().field(field).label);
    text += (i ? ", " : "") + name;
  }
  return text;
}

// Adds one tab for each key the file has beyond the declared ones. Tab numbers double as sort
// order numbers, so each pass creates one tab and defines one sort order, in step: orderTabs[i]
// belongs to tab and order i + 2, and 1 is the last-name order.
void BrowseDataFileProcedure::AddOrderTabs() {
  qor::File& file = DataFile();
  const int declared = static_cast<int>(file.declaration().keys.size());
  FileManager& manager = DataFileManager();
  DataRecord& record = DataRecordBuffer();
  const int columns = ColumnCount();
  for (int n = declared + 1; n <= file.keyCount(); ++n) {
    qor::Key& key = file.key(n);
    const qor::KeyDecl& order = key.declaration();
    // A key without components in the manager is not known to it yet; the test keeps a key from
    // being declared twice.
    if (manager.ComponentCount(key) == 0) manager.DeclareKey(key, 0, order.label);
    // The browse list is given the addresses of this object's thumb and locator. Held by pointer,
    // the object stays in place when orderTabs grows.
    auto tab = std::make_unique<OrderTab>();
    const qor::KeyComponentDecl& first = order.components.front();
    tab->tab = qor::CREATE(kFirstOrderTab + static_cast<qor::ControlId>(orderTabs.size()), qor::ctl::Tab,
                           browse_window::Sheet);
    if (tab->tab == 0) return;
    qor::SetPropS(qor::prop::Text, tab->tab, OrderTabText(order));
    qor::UNHIDE(tab->tab);
    tab->column = ColumnOfField(first.field, columns);
    tab->descending = !first.ascending;
    const qor::FieldRef field = file.layout().ref(&record, first.field);
    tab->located = field.isText();
    // Only an order led by a text field gets a thumb and a locator; one led by a date is defined
    // with its key alone.
    if (tab->located) {
      tab->thumb.Setup(kOrderThumbLetters | (tab->descending ? thumb_option::Descending : 0), ThumbLookup::Computed);
      browseList.DefineSortOrder(&tab->thumb, &key);
      browseList.SetSortLocator(&tab->locator);
      tab->locator.Setup(0, field, order.noCase, browseList);
    } else {
      browseList.DefineSortOrder(nullptr, &key);
    }
    orderTabs.push_back(std::move(tab));
  }
  browseList.SelectSortOrder(1);
}

// A selection outside the known tabs counts as 1. With two added tabs, 1 to 3 pass, while 0 or 4
// gives 1; this keeps the index order - 2 in ShowOrderOnHeader within orderTabs.
std::uint8_t BrowseDataFileProcedure::SelectedOrder() const {
  const auto tab = qor::GetPropV(qor::prop::Selection, browse_window::Sheet);
  return static_cast<std::uint8_t>(tab >= 1 && tab <= static_cast<std::int64_t>(orderTabs.size()) + 1 ? tab : 1);
}

void BrowseDataFileProcedure::ShowOrderOnHeader() {
  const std::uint8_t order = SelectedOrder();
  int column = ColumnOfField(kLastNameField, ColumnCount());
  if (order > 1) {
    const OrderTab& tab = *orderTabs[order - 2];
    // The sign carries the direction: order 3 is orderTabs[1], and if it leads with column 4
    // descending, the header gets -4. A leading field that the list does not show gives 0.
    column = tab.descending ? -tab.column : tab.column;
  }
  qor::SetPropV(qor::prop::SortColumn, browse_window::List, column);
}

// Selects the tab whose order leads with `column`. The last-name column means tab 1; otherwise the
// first match wins when several orders lead with the same column. A column that leads no order, or
// one whose tab is selected already, changes nothing.
void BrowseDataFileProcedure::ChooseTabOfColumn(int column) {
  std::uint8_t wanted = column == ColumnOfField(kLastNameField, ColumnCount()) ? 1 : 0;
  for (std::size_t i = 0; wanted == 0 && i < orderTabs.size(); ++i) {
    if (orderTabs[i]->column == column) wanted = static_cast<std::uint8_t>(i + 2);
  }
  if (wanted == 0 || wanted == SelectedOrder()) return;
  qor::SetPropV(qor::prop::Selection, browse_window::Sheet, wanted);
  browseWindow.Refresh(0);
}

// Without added tabs the base class decides. Otherwise the selected tab's number is the sort order
// to switch to, and the header mark is set after each switch, whether or not the list was rebuilt.
bool BrowseDataFileProcedure::DataBrowseList::ReapplySort(bool force) {
  if (procedure_.orderTabs.empty()) return BrowseList::ReapplySort(force);
  const bool rebuilt = SwitchSortOrder(procedure_.SelectedOrder(), force);
  procedure_.ShowOrderOnHeader();
  return rebuilt;
}

}  // namespace quillet
