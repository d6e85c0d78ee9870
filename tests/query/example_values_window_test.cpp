// The "Example values" window on the headless backend: its rows and layout, OK, Enter,
// Cancel, Esc and the close box, the values shown again, and values refused at OK.
#include "query/example_values_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "query/example_query.h"
#include "resources/window_resources.h"
#include "tests/support/headless_session.h"

namespace quillet {
namespace {

constexpr const char* kTitle = "Example values";

qor::ControlId Entry(int item, QueryValue which) { return ExampleValuesWindow::EntryOf(item, which); }

// Each test first queues its script on the backend (typing, buttons, checks) and then calls Ask,
// which opens the window and works through the steps until one of them closes it. Steps queued
// after Ask would come too late, and a script that never closes the window leaves Ask waiting.
class ExampleValuesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &qor::testing::StartHeadlessSession(
        {.stall = std::chrono::milliseconds(3000), .windows = RegisterWindowResources});
    // The window the query window is opened over, as the browse window would be.
    ASSERT_TRUE(qor::pwopen(owner_, kBrowseWindow, "OWNER"));
    // The owner has to be open before Ask runs, because the tests also check that it becomes the
    // target again afterwards.
    qor::OPENwindow(owner_);
    // Field 1 is compared through UPPER(), fields 2 and 3 as they are. The mix matters: the caret
    // is explained only when some field compares with case.
    query_.DeclareField("UPPER(DAT:LNAME)", kQueryTextKind, "DAT:LNAME", "Last name");
    query_.DeclareField("DAT:FNAME", kQueryTextKind, "DAT:FNAME", "First name");
    query_.DeclareField("DAT:LA_DATE", 'N', "DAT:LA_DATE", "Date");
  }
  // The items and the owner window go first, while the session they belong to still runs.
  void TearDown() override {
    query_.Release();
    qor::freewindow(owner_);
    qor::testing::EndHeadlessSession();
  }

  // Runs Ask with the script given so far.
  std::uint8_t Ask() { return query_.Ask(1); }
  // Only queues the check. It runs when the script reaches it inside Ask, so variables it fills by
  // reference must outlive that call and hold nothing useful before it.
  void Check(std::function<void()> check) { backend_->run(std::move(check), kTitle); }
  // Use it from within a Check, while the query window is open and its controls can be read.
  std::string Shown(qor::ControlId control) const { return qor::GetPropS(qor::prop::Text, control); }

  qor::HeadlessBackend* backend_ = nullptr;
  qor::Window owner_;
  ExampleQuery query_;
};

// Works on the resource that MakeResource builds from the registered window and the query's
// fields, so the layout is tested without opening the window.
TEST_F(ExampleValuesWindowTest, HasARowOfTitleAndThreeEntriesPerFieldAndTheButtonsBelowTheHelp) {
  const qor::WindowResource resource =
      ExampleValuesWindow::MakeResource(*qor::FindWindowResource(kQueryWindow), query_);
  EXPECT_EQ(resource.title, "Example values");
  const auto find = [&](qor::ControlId id) -> const qor::ControlResource& {
    for (const auto& control : resource.controls) {
      if (control.id == id) return control;
    }
    ADD_FAILURE() << "no control " << id;
    // After reporting a missing control the lambda still has to return a reference. The static
    // empty one outlives the call, so the test goes on and reports its other failures too.
    static const qor::ControlResource none;
    return none;
  };
  EXPECT_EQ(find(query_window::Ok).text, "&OK");
  EXPECT_EQ(find(query_window::Cancel).text, "Cancel");
  EXPECT_EQ(find(ExampleValuesWindow::kLowHeading).text, "Lower bound");
  EXPECT_EQ(find(ExampleValuesWindow::kExampleHeading).text, "Example");
  EXPECT_EQ(find(ExampleValuesWindow::kHighHeading).text, "Upper bound");
  EXPECT_NE(find(ExampleValuesWindow::kSecondHelpLine).text.find("^smith"), std::string::npos)
      << "some field compares with case, so the caret is explained";
  const char* titles[] = {"Last name", "First name", "Date"};
  for (int item = 1; item <= 3; ++item) {
    const qor::ControlResource& title = find(ExampleValuesWindow::TitleOf(item));
    EXPECT_EQ(title.text, titles[item - 1]);
    // Holds the right edge of the last control seen in the row. Each entry must start beyond it
    // and then moves it on, which proves both the order and the gaps.
    int left = title.rect.x + title.rect.width;
    for (const QueryValue which : {QueryValue::Low, QueryValue::Example, QueryValue::High}) {
      const qor::ControlResource& entry = find(Entry(item, which));
      EXPECT_EQ(entry.type, qor::ctl::Entry);
      EXPECT_GT(entry.rect.x, left) << "entries follow the title left to right";
      EXPECT_LE(entry.rect.y, title.rect.y);
      EXPECT_GE(entry.rect.y + entry.rect.height, title.rect.y + title.rect.height) << "one row";
      left = entry.rect.x + entry.rect.width;
    }
  }
  // No two controls overlap, and all lie inside the window.
  for (std::size_t a = 0; a < resource.controls.size(); ++a) {
    const qor::Rect& r = resource.controls[a].rect;
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, resource.rect.width) << resource.controls[a].id;
    EXPECT_LE(r.y + r.height, resource.rect.height) << resource.controls[a].id;
    // Starting at a + 1 compares each pair once and no control with itself.
    for (std::size_t b = a + 1; b < resource.controls.size(); ++b) {
      const qor::Rect& s = resource.controls[b].rect;
      // Two rectangles are apart when one ends at or before the start of the other, in either
      // direction. Touching edges are allowed: a control from 0 to 10 and another starting at 10
      // do not overlap.
      const bool apart = r.x + r.width <= s.x || s.x + s.width <= r.x || r.y + r.height <= s.y || s.y + s.height <= r.y;
      EXPECT_TRUE(apart) << resource.controls[a].id << " and " << resource.controls[b].id;
    }
  }
  EXPECT_GT(find(query_window::Ok).rect.y, find(ExampleValuesWindow::kSecondHelpLine).rect.y);
  EXPECT_EQ(find(query_window::Ok).rect.y, find(query_window::Cancel).rect.y);
  EXPECT_LT(find(query_window::Ok).rect.x, find(query_window::Cancel).rect.x);
}

// Ask returns 1 when the values were applied and 0 when the window was left without applying them.
// The second Ask shows that the values live in the query and are put back into a new window.
TEST_F(ExampleValuesWindowTest, OkStoresTheTypedValuesAndTheyAreShownAgainNextTime) {
  backend_->typeText(Entry(1, QueryValue::Example), "smi*", kTitle);
  backend_->typeText(Entry(3, QueryValue::Low), "10", kTitle);
  backend_->pressButton(query_window::Ok, kTitle);
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(query_.BuildFilterText(), "(SUB(UPPER(DAT:LNAME),1,3) = 'SMI') AND (DAT:LA_DATE > 10)");
  EXPECT_EQ(qor::TARGET(), owner_) << "the window it opened over is the target again";

  std::vector<std::string> shown;
  std::string label;
  Check([&] {
    label = qor::WindowLabel(qor::TARGET());
    // The third entry was never typed in and must come up empty, not with a neighbour's value.
    shown = {Shown(Entry(1, QueryValue::Example)), Shown(Entry(3, QueryValue::Low)), Shown(Entry(2, QueryValue::High))};
  });
  backend_->pressButton(query_window::Cancel, kTitle);
  EXPECT_EQ(Ask(), 0);
  EXPECT_EQ(label, ExampleValuesWindow::kLabel);
  EXPECT_EQ(shown, (std::vector<std::string>{"smi*", "10", ""}));
}

TEST_F(ExampleValuesWindowTest, EnterInAnEntryAppliesAsOkDoes) {
  backend_->typeText(Entry(2, QueryValue::Example), "ann", kTitle);
  backend_->acceptEntry(Entry(2, QueryValue::Example), kTitle);
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(query_.BuildFilterText(), "(DAT:FNAME = 'ann')");
}

TEST_F(ExampleValuesWindowTest, CancelEscAndTheCloseBoxLeaveTheValuesAsTheyWere) {
  ASSERT_EQ(query_.SetValue(1, QueryValue::Example, "jones"), "");
  // These lambdas only queue their step, so each round below calls one after the typing and before
  // Ask.
  const std::vector<std::function<void()>> leaves = {
      [&] { backend_->pressButton(query_window::Cancel, kTitle); },
      [&] { backend_->key(qor::key::Esc, 0, Entry(1, QueryValue::Example), kTitle); },
      [&] { backend_->closeBox(kTitle); },
  };
  for (const auto& leave : leaves) {
    backend_->typeText(Entry(1, QueryValue::Example), "smith", kTitle);
    leave();
    EXPECT_EQ(Ask(), 0);
    EXPECT_EQ(query_.BuildFilterText(), "(UPPER(DAT:LNAME) = 'JONES')");
    // An unused step would be played in the next round's window and spoil that result.
    EXPECT_EQ(backend_->pendingSteps(), 0u);
  }
}

// One Ask covers three presses of OK. The first meets the bound of 1000 characters and the second
// the ten operator characters, and both leave the window open. The third finds nothing wrong and
// closes it.
TEST_F(ExampleValuesWindowTest, AValueBeyondTheLimitsIsRefusedAtOkAndTheWindowStaysOpen) {
  ASSERT_EQ(query_.SetValue(2, QueryValue::Example, "ann"), "");
  backend_->typeText(Entry(1, QueryValue::Example), "jones", kTitle);
  backend_->typeText(Entry(2, QueryValue::High), std::string(1000, 'z'), kTitle);
  backend_->pressButton(query_window::Ok, kTitle);
  qor::ControlId focused = 0;
  // Queued between the refused OK and the correction, so it sees where the refusal itself put the
  // focus.
  Check([&] { focused = qor::FOCUS(); });
  // Made right, the values apply.
  backend_->typeText(Entry(2, QueryValue::High), "zz", kTitle);
  // SetValue alone would take this value, since it is short. Here the operator count is checked at
  // OK, while the user can still correct it.
  backend_->typeText(Entry(3, QueryValue::Example), std::string(10, '<') + "5", kTitle);
  backend_->pressButton(query_window::Ok, kTitle);
  backend_->typeText(Entry(3, QueryValue::Example), "", kTitle);
  backend_->pressButton(query_window::Ok, kTitle);
  EXPECT_EQ(Ask(), 1);
  const std::vector<qor::MessageBoxRecord> boxes = backend_->messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.text, "The upper bound for First name is 1000 characters long; at most 999 are allowed.");
  EXPECT_EQ(boxes[0].request.caption, "Example values");
  EXPECT_EQ(boxes[1].request.text, "The example for Date begins with 10 operator characters; at most 9 are allowed.");
  EXPECT_EQ(focused, Entry(2, QueryValue::High)) << "the value at fault has the focus";
  // The example "ann" is still stored for First name but adds no condition, because the field now
  // has an upper bound. Date was emptied before the last OK and drops out.
  EXPECT_EQ(query_.BuildFilterText(), "(UPPER(DAT:LNAME) = 'JONES') AND (DAT:FNAME < 'zz')");
}

TEST_F(ExampleValuesWindowTest, WhenEveryFieldIgnoresCaseTheCaretIsNotExplained) {
  // Uses a query of its own, because the fixture's has two fields that compare with case. Where
  // each field is already in UPPER(), a caret changes nothing in the filter.
  ExampleQuery caseless;
  caseless.DeclareField("UPPER(DAT:LNAME)", kQueryTextKind, "DAT:LNAME", "Last name");
  const qor::WindowResource resource =
      ExampleValuesWindow::MakeResource(*qor::FindWindowResource(kQueryWindow), caseless);
  for (const auto& control : resource.controls) {
    if (control.id == ExampleValuesWindow::kSecondHelpLine) {
      EXPECT_EQ(control.text.find('^'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quillet
