// Accepted controls, the toolbar's part in them, tab sheets, history recall and the start
// of a completion.
#include "window_test_support.h"

namespace quillet::testing {
namespace {

using AcceptedTest = WindowControllerTest;

// Steps queued on backend_ wait until Execute's loop takes them one by one, so the script is
// written before the window runs.
TEST_F(AcceptedTest, ToolbarGetsEveryAcceptedControlAndACancelClearsTheNavigationRequest) {
  FakeTarget target(journal_, "t");
  Toolbar toolbar;
  std::int32_t navRequest = navigation::Next;
  TestWindow window(journal_);
  window.registerParts = [&](TestWindow& w) {
    // The window keeps a pointer to the local variable, so whatever the controller writes there
    // shows up directly in navRequest.
    w.VCRREQUEST = &navRequest;
    w.AttachToolbar(&toolbar);
    toolbar.AddTarget(1, &target);
    toolbar.PickTarget(1);
    w.AddButton(kClose, ResponseCode::Cancelled);
  };
  std::int32_t navAfterOther = 0;
  backend_->pressButton(kOther);
  // Sampled between the two presses, because by the time Execute returns the cancelling button has
  // already reset the request.
  backend_->run([&] { navAfterOther = navRequest; });
  backend_->pressButton(kClose);
  EXPECT_EQ(window.Execute(), ResponseCode::Cancelled);
  // One call for kOther and one for kClose: the button that closes the window is passed to the
  // toolbar too.
  EXPECT_EQ(Count(journal_, "t.OnToolbarEvent"), 2);
  EXPECT_EQ(target.lastNavRequest, &navRequest);
  EXPECT_EQ(navAfterOther, navigation::Next);
  EXPECT_EQ(navRequest, navigation::None);
  EXPECT_EQ(toolbar.LIST, nullptr);  // torn down with the window
}

// Same setup as the cancel case but for the response of kClose, so the surviving request shows
// that clearing depends on Cancelled and not on closing as such.
TEST_F(AcceptedTest, CompletedCloseKeepsTheNavigationRequest) {
  Toolbar toolbar;
  std::int32_t navRequest = navigation::Next;
  TestWindow window(journal_);
  window.registerParts = [&](TestWindow& w) {
    w.VCRREQUEST = &navRequest;
    w.AttachToolbar(&toolbar);
    w.AddButton(kClose, ResponseCode::Completed);
  };
  backend_->pressButton(kClose);
  EXPECT_EQ(window.Execute(), ResponseCode::Completed);
  EXPECT_EQ(navRequest, navigation::Next);
}

// The four marks cut the journal into slices: Between(0) holds the first tab choice, Between(2)
// the second. The step that switches the flag falls in the slice between them and is not counted.
TEST_F(AcceptedTest, TabSheetSelectionRefreshesAndLetsTheToolbarPick) {
  FakeTarget target(journal_, "t", true);
  Toolbar toolbar;
  TestWindow window(journal_);
  window.registerParts = [&](TestWindow& w) {
    w.AttachToolbar(&toolbar);
    // PickTarget is not called here, so Current() can become the target only through the claim
    // made on the tab selection.
    toolbar.AddTarget(1, &target);
  };
  ToolbarTarget* picked = nullptr;
  Mark();
  backend_->chooseTab(kSheet, 1);
  Mark();
  // Reads the pick before AUTOTOOLBAR goes off. Switching the flag inside the loop lets one window
  // go through both settings.
  backend_->run([&] {
    picked = toolbar.Current();
    window.AUTOTOOLBAR = 0;
  });
  Mark();
  backend_->chooseTab(kSheet, 1);
  Mark();
  backend_->closeBox();
  window.Execute();
  const Journal withAutoToolbar = Between(0);
  EXPECT_EQ(Count(withAutoToolbar, "Refresh(0)"), 1);
  EXPECT_EQ(Count(withAutoToolbar, "t.TryClaim"), 1);
  EXPECT_EQ(picked, &target);
  const Journal without = Between(2);
  // The refresh does not depend on AUTOTOOLBAR; just the claim disappears.
  EXPECT_EQ(Count(without, "Refresh(0)"), 1);
  EXPECT_EQ(Count(without, "t.TryClaim"), 0);
}

TEST_F(AcceptedTest, NewSelectionOfAnotherControlDoesNotRefresh) {
  TestWindow window(journal_);
  Mark();
  backend_->clickRow(kList, 1);
  // Posted by hand, so a NewSelection for the list is certain to arrive whatever events the row
  // click itself produces.
  backend_->run([] { qor::POST(qor::event::NewSelection, kList); });
  Mark();
  backend_->closeBox();
  window.Execute();
  EXPECT_EQ(Count(Between(0), "Refresh(0)"), 0);
}

TEST_F(AcceptedTest, HistoryKeyRecallsTheFocusedFieldsCopy) {
  constexpr int kF3 = 114;
  qor::CStr<21> name{"typed"};
  qor::CStr<21> recall{"remembered"};
  qor::CStr<21> other{"other"};
  qor::CStr<21> otherRecall{"other copy"};
  TestWindow window(journal_);
  window.registerParts = [&](TestWindow& w) {
    w.HISTORYKEY = kF3;
    // Registered ahead of the focused control's pair on purpose: a recall that simply took the
    // first entry would overwrite other and leave name as "typed".
    w.AddHistory(qor::FieldRef::Of(other), qor::FieldRef::Of(otherRecall), kOther);
    w.AddHistory(qor::FieldRef::Of(name), qor::FieldRef::Of(recall), kEntry);
  };
  std::int64_t armed = 0;
  // The history key is expected at index 255 of the entry's alert keys. It is read during the
  // loop, when the window is open and the key has been armed.
  backend_->run([&armed] { armed = qor::GetPropV(qor::prop::AlertKey, kEntry, 255); });
  backend_->focus(kEntry);
  backend_->key(kF3, 0, kEntry);
  backend_->closeBox();
  window.Execute();
  EXPECT_EQ(armed, kF3);
  EXPECT_EQ(name.view(), "remembered");
  EXPECT_EQ(other.view(), "other");  // only the focused control's entry
}

TEST_F(AcceptedTest, RecallButtonOfTheToolbarRecallsTheFocusedField) {
  qor::CStr<21> name{"typed"};
  qor::CStr<21> recall{"remembered"};
  Toolbar toolbar;
  TestWindow window(journal_);
  window.registerParts = [&](TestWindow& w) {
    w.AttachToolbar(&toolbar);
    w.AddHistory(qor::FieldRef::Of(name), qor::FieldRef::Of(recall), kEntry);
  };
  // Focus has to be on the field before the press, because the recall button does not say which
  // field it means. No HISTORYKEY is set, so the button alone causes the recall.
  backend_->focus(kEntry);
  backend_->pressButton(kRecall);
  backend_->closeBox();
  window.Execute();
  EXPECT_EQ(name.view(), "remembered");
}

class Completion : public WindowControllerTest, public ::testing::WithParamInterface<RequestCode> {};

TEST_P(Completion, OkControlLeadsToCompletedWithTheHistorySnapshotTaken) {
  qor::CStr<11> name{"typed"};
  qor::CStr<11> firstCopy{"old"};
  qor::CStr<11> sameFieldCopy{"untouched"};
  std::int32_t number = 42;
  std::int32_t numberCopy = 0;
  TestWindow window(journal_);
  // Set before Execute, since Setup copies REQUEST into ORIGINALREQUEST.
  window.REQUEST = GetParam();
  window.registerParts = [&](TestWindow& w) {
    w.OKCONTROL = kOther;
    // Completion copies the other way from a recall, from field to copy. Both entries for name
    // share one field, and the first one takes "typed" while the second keeps "untouched".
    w.AddHistory(qor::FieldRef::Of(name), qor::FieldRef::Of(firstCopy), kEntry);
    w.AddHistory(qor::FieldRef::Of(name), qor::FieldRef::Of(sameFieldCopy), kEntry);  // skipped
    // Comes after the skipped duplicate, so numberCopy going from 0 to 42 shows that the walk
    // carries on past it and also handles a field that is not a string.
    w.AddHistory(qor::FieldRef::Of(number), qor::FieldRef::Of(numberCopy), kList);
  };
  backend_->pressButton(kOther);
  backend_->closeBox();
  window.Execute();
  EXPECT_EQ(Count(journal_, "OnCompleted"), 1);
  EXPECT_EQ(firstCopy.view(), "typed");
  EXPECT_EQ(sameFieldCopy.view(), "untouched");
  EXPECT_EQ(numberCopy, 42);
}

// Insert and change run the runtime's completion pass; the others post 549 at once.
INSTANTIATE_TEST_SUITE_P(Requests, Completion,
                         ::testing::Values(RequestCode::Insert, RequestCode::Change, RequestCode::Delete,
                                           RequestCode::None));

}  // namespace
}  // namespace quillet::testing
