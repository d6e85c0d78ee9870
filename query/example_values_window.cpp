/*
 * Shows a grid of entries for a query's values and writes them back when the person accepts.
 * MakeResource computes the layout from the query's items, Setup builds and shows that window over
 * the current target, and Teardown frees it and puts the earlier target back. Events pass through
 * Dispatch, which takes Esc, and OnAccepted, which leads to StoreTypedValues. The query is changed
 * only there, and a refused value puts all of it back, so the window ends with either all the
 * typed values stored or none.
 */
#include "query/example_values_window.h"

#include <array>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "resources/window_resources.h"
#include "views/filter_text.h"
#include "windows/alert_slots.h"

namespace quillet {

namespace {

// The layout, in window units (dialog units of the window's font).
constexpr int kMargin = 6;
constexpr int kTitleWidth = 60;
constexpr int kEntryWidth = 72;
constexpr int kGap = 4;
constexpr int kTextHeight = 10;
constexpr int kEntryHeight = 12;
constexpr int kRowHeight = 16;
constexpr int kFirstRowTop = kMargin + kTextHeight + 2;
constexpr int kButtonGap = 5;
constexpr int kHelpToButtons = 8;

constexpr const char* kHeadings[] = {"Lower bound", "Example", "Upper bound"};
constexpr const char* kFirstHelp = "smith: equal to   smi*: begins with   *ann: contains   <>smith: not equal";
constexpr const char* kSecondHelpWithCase =
    ">m: from m on   <m: up to m   ^smith: ignoring case   =m as a bound: including m";
constexpr const char* kSecondHelp = ">m: from m on   <m: up to m   =m as a bound: including m";

// In column order: it must match kHeadings, since the same column number picks the heading and the
// value under it.
constexpr std::array<QueryValue, 3> kValues = {QueryValue::Low, QueryValue::Example, QueryValue::High};

// Columns 0 to 2 start at 70, 146 and 222. Column 3 is not drawn; its 298 serves to find the
// window's width, 298 - 4 + 6 = 300.
int EntryLeft(int column) { return kMargin + kTitleWidth + kGap + column * (kEntryWidth + kGap); }

qor::ControlResource TextControl(qor::ControlId id, qor::Rect rect, std::string text) {
  qor::ControlResource control;
  control.id = id;
  control.type = qor::ctl::Text;
  control.rect = rect;
  control.text = std::move(text);
  return control;
}

std::string_view ValueOf(const QueryItem& item, QueryValue which) {
  switch (which) {
    case QueryValue::Low: return item.LOWVALUE.view();
    case QueryValue::High: return item.HIGHVALUE.view();
    default: return item.EXAMPLE.view();
  }
}

}  // namespace

// After Teardown the handle is already empty and this does nothing; it counts when the object goes
// away without a Teardown.
ExampleValuesWindow::~ExampleValuesWindow() { qor::freewindow(window_); }

qor::WindowResource ExampleValuesWindow::MakeResource(const qor::WindowResource& base, const ExampleQuery& query) {
  qor::WindowResource resource = base;
  const int items = query.FieldCount();
  const int width = EntryLeft(3) - kGap + kMargin;
  bool everyItemIgnoresCase = items > 0;

  for (int column = 0; column < 3; ++column) {
    resource.controls.push_back(
        TextControl(kLowHeading + column, {EntryLeft(column), kMargin, kEntryWidth, kTextHeight}, kHeadings[column]));
  }
  for (int item = 1; item <= items; ++item) {
    const QueryItem stored = query.Item(item);
    everyItemIgnoresCase = everyItemIgnoresCase && NamesUpperCase(stored.EXPRESSION.view());
    const int top = kFirstRowTop + (item - 1) * kRowHeight;
    resource.controls.push_back(
        TextControl(TitleOf(item), {kMargin, top + 2, kTitleWidth, kTextHeight}, std::string(stored.TITLE.view())));
    for (int column = 0; column < 3; ++column) {
      qor::ControlResource entry;
      entry.id = EntryOf(item, kValues[column]);
      entry.type = qor::ctl::Entry;
      entry.rect = {EntryLeft(column), top, kEntryWidth, kEntryHeight};
      entry.text = std::string(ValueOf(stored, kValues[column]));
      resource.controls.push_back(std::move(entry));
    }
  }
  const int helpTop = kFirstRowTop + items * kRowHeight + 2;
  const int helpWidth = width - 2 * kMargin;
  resource.controls.push_back(TextControl(kFirstHelpLine, {kMargin, helpTop, helpWidth, kTextHeight}, kFirstHelp));
  // Where every field ignores case already, "^" changes nothing and is not offered.
  resource.controls.push_back(TextControl(kSecondHelpLine, {kMargin, helpTop + kTextHeight, helpWidth, kTextHeight},
                                          everyItemIgnoresCase ? kSecondHelp : kSecondHelpWithCase));

  // OK and Cancel keep their size and go below the help, at the right.
  const int buttonsTop = helpTop + 2 * kTextHeight + kHelpToButtons;
  int right = width - kMargin;
  int buttonHeight = 0;
  // Placed from right to left, so Cancel comes first: with a width of 40 it would start at 294 -
  // 40 = 254, and Ok would end at 249. The search goes by id, so the base resource may declare the
  // two in either order.
  for (const qor::ControlId id : {query_window::Cancel, query_window::Ok}) {
    for (qor::ControlResource& control : resource.controls) {
      if (control.id != id) continue;
      control.rect.x = right - control.rect.width;
      control.rect.y = buttonsTop;
      right = control.rect.x - kButtonGap;
      buttonHeight = std::max(buttonHeight, control.rect.height);
    }
  }
  resource.rect.width = width;
  // With two items the help starts at 52 and the buttons at 80, so the height is 80 plus the
  // taller button plus 6.
  resource.rect.height = buttonsTop + buttonHeight + kMargin;
  return resource;
}

Outcome ExampleValuesWindow::Setup() {
  if (const Outcome base = WindowController::Setup(); base != Outcome::Proceed) return base;
  const qor::WindowResource* base = qor::FindWindowResource(kQueryWindow);
  if (base == nullptr) return Outcome::Halt;
  // Saved before pwopen, which makes the new window the target; the SetPropV call below relies on
  // that change.
  previousTarget_ = qor::TARGET();
  if (!qor::pwopen(window_, MakeResource(*base, query_), kLabel)) return Outcome::Halt;
  AddButton(query_window::Cancel, ResponseCode::Cancelled);
  // Esc reaches the window as an alert key wherever the focus is.
  qor::SetPropV(qor::prop::AlertKey, 0, qor::key::Esc, alert_slot::Esc);
  if (query_.FieldCount() > 0) FIRSTFIELD = EntryOf(1, QueryValue::Example);
  if (previousTarget_) {
    qor::OPENowned(window_, previousTarget_);
  } else {
    qor::OPENwindow(window_);
  }
  OPENED = 1;
  return Outcome::Proceed;
}

Outcome ExampleValuesWindow::Teardown() {
  const Outcome base = WindowController::Teardown();
  qor::freewindow(window_);
  // freewindow can leave the thread's most recent window as target, which need not be the one that
  // was target before, so this comes after it.
  if (previousTarget_) qor::SETTARGET(previousTarget_);
  return base;
}

Outcome ExampleValuesWindow::Dispatch() {
  if (qor::EVENT() == qor::event::AlertKey && qor::KEYCODE() == qor::key::Esc) {
    CloseWith(ResponseCode::Cancelled);
    return Outcome::Notified;
  }
  return WindowController::Dispatch();
}

Outcome ExampleValuesWindow::OnAccepted() {
  const qor::ControlId accepted = qor::ACCEPTED();
  const bool entry = qor::GetPropV(qor::prop::Type, accepted) == qor::ctl::Entry;
  // An accepted entry counts like Ok: it stores every value and closes. When storing is refused
  // the window stays open for another try.
  if (accepted != query_window::Ok && !entry) return WindowController::OnAccepted();
  if (StoreTypedValues()) CloseWith(ResponseCode::Completed);
  return Outcome::Notified;
}

bool ExampleValuesWindow::StoreTypedValues() {
  const int items = query_.FieldCount();
  std::vector<QueryItem> before;
  for (int item = 1; item <= items; ++item) before.push_back(query_.Item(item));
  const auto restore = [&] {
    for (int item = 1; item <= items; ++item) {
      for (const QueryValue which : kValues) query_.SetValue(item, which, ValueOf(before[item - 1], which));
    }
  };
  const auto refuse = [&](const std::string& why, qor::ControlId focus) {
    // Only the query goes back; the entries keep what was typed, ready to be corrected once the
    // message is gone.
    restore();
    qor::MessageBox(why, "Example values", qor::icon::Exclamation, qor::button::Ok, qor::button::Ok);
    if (focus != 0) qor::SELECT(focus);
    return false;
  };

  for (int item = 1; item <= items; ++item) {
    for (const QueryValue which : kValues) {
      const qor::ControlId control = EntryOf(item, which);
      const std::string problem = query_.SetValue(item, which, qor::GetPropS(qor::prop::Text, control));
      if (!problem.empty()) return refuse(problem, control);
    }
  }
  // Each value fits by itself, but too many operator characters or a filter over the limit show
  // only when the filter is built, so it is built here as a trial. No control number comes with
  // such a problem, hence the focus of 0.
  query_.BuildFilterText();
  if (!query_.Problem().empty()) return refuse(query_.Problem(), 0);
  return true;
}

}  // namespace quillet
