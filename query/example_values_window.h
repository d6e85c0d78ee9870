// ExampleValuesWindow: the "Example values" window, in which the person types the
// values of an example query (example_query.h).
//
// The window is made at run time from the resource QZQUERY (its title, font, "&OK" and
// "Cancel"): one row per item of the query, with the item's title and three entries, the
// lower bound, the example and the upper bound, under a row of headings; two lines of help
// text explain the value syntax; OK and Cancel sit below, at the right. The entries show
// the values the query holds, so the values typed last are shown again.
//
// OK, or Enter in an entry, stores every value typed in the query and closes the window
// with response Completed; values beyond the working limits are refused with a message
// box naming the value, and the window stays open with what was typed. Cancel, Esc and
// the close box close it with the query's values as they were (response Cancelled).
//
// The window is owned by the window that was the thread's target when it opened, which
// is the target again when it has closed. Runs on the calling runtime thread.
#pragma once

#include <string>

#include "errors/outcome.h"
#include "platform/core/field_types.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "query/example_query.h"
#include "windows/window_controller.h"

namespace quillet {

class ExampleValuesWindow : public WindowController {
 public:
  // The window's label (the runtime's name of the running window).
  static constexpr const char* kLabel = "P19$W";

  // Controls made at run time, after the resource's OK (1) and Cancel (2).
  static constexpr qor::ControlId kLowHeading = 3;
  static constexpr qor::ControlId kExampleHeading = 4;
  static constexpr qor::ControlId kHighHeading = 5;
  static constexpr qor::ControlId kFirstHelpLine = 6;
  static constexpr qor::ControlId kSecondHelpLine = 7;
  // Item n's title, then its lower-bound, example and upper-bound entries.
  static qor::ControlId TitleOf(int item) { return 10 + (item - 1) * 4; }
  static qor::ControlId EntryOf(int item, QueryValue which) {
    return TitleOf(item) + 1 + static_cast<qor::ControlId>(which);
  }

  explicit ExampleValuesWindow(ExampleQuery& query) : query_(query) {}
  ~ExampleValuesWindow() override;

  // The window's resource for `query`: QZQUERY (`base`) with the rows, headings and help
  // lines added, OK and Cancel moved below them and the window sized to hold them all.
  static qor::WindowResource MakeResource(const qor::WindowResource& base, const ExampleQuery& query);

  // The base set-up, then builds and opens the window over the current target window.
  // Halt when QZQUERY is not registered.
  Outcome Setup() override;
  // The base tear-down; then frees the window and makes the window that was the target
  // before the target again.
  Outcome Teardown() override;
  // OK or Enter in an entry: stores the values typed (see the class comment). Other
  // controls: the base handling (Cancel closes with Cancelled).
  Outcome OnAccepted() override;
  // Esc: closes the window as Cancel does. Everything else: the base dispatch.
  Outcome Dispatch() override;

 private:
  // Stores the entries' texts in the query; on a refusal shows why, puts the focus on the
  // value at fault and answers false with the query's values as they were.
  bool StoreTypedValues();

  ExampleQuery& query_;
  qor::Window window_;
  qor::Window previousTarget_;
};

}  // namespace quillet
