// The order in which one event reaches the controller's handlers and registries, and what
// the handlers' results do to the event and the loop.
#include "window_test_support.h"

namespace quillet::testing {
namespace {

// The fakes are fixture members, so they outlive the window in each test body, whose registries
// hold pointers to them. They share journal_ with the window, which is what makes the order
// between different parts comparable; the prefixes b1 and b2 tell the browses apart.
class DispatchTest : public WindowControllerTest {
 protected:
  // A window with two browse lists and a file-drop handler, registered in this order.
  void RegisterParts(TestWindow& window) {
    // Stored now and run later, when the window sets itself up. It captures the fixture and gets
    // the window as its argument.
    window.registerParts = [this](TestWindow& w) {
      w.AddBrowse(&first_);
      w.AddBrowse(&second_);
      w.AddFileDrop(&drop_);
    };
  }
  FakeBrowse first_{journal_, "b1"};
  FakeBrowse second_{journal_, "b2"};
  FakeFileDrop drop_{journal_};
};

TEST_F(DispatchTest, ControlEventGoesToHandlersThenBrowsesThenDropsThenRangeChecks) {
  TestWindow window(journal_);
  RegisterParts(window);
  Mark();
  backend_->pressButton(kOther);
  Mark();
  backend_->closeBox();
  window.Execute();

  // In these entries 1 is the Accepted event and 2 is kOther. Both RefreshRange calls come after
  // the last part has handled the event, so a range changed by any of those handlers is still
  // noticed in the same pass.
  EXPECT_EQ(Between(0), (Journal{"OnAccepted(2)", "OnControlEvent(1,2)", "b1.ProcessEvent(1)", "b2.ProcessEvent(1)",
                                 "drop.HandleEvent(1)", "b1.RefreshRange", "b2.RefreshRange"}));
}

TEST_F(DispatchTest, WindowEventGoesToTheWindowHandlerAndSkipsTheControlHandler) {
  TestWindow window(journal_);
  RegisterParts(window);
  // Done as a step because Setup would overwrite a value assigned before Execute. With the flag
  // left on, RefreshRange entries would follow the event.
  backend_->run([&window] { window.AUTOREFRESH = 0; });  // Setup set it
  Mark();
  backend_->activate(false);  // 517 for the window: no refresh, no control handler
  Mark();
  backend_->closeBox();
  window.Execute();

  // There is no OnControlEvent entry, and the window handler itself writes nothing to the journal
  // here.
  EXPECT_EQ(Between(0), (Journal{"b1.ProcessEvent(517)", "b2.ProcessEvent(517)", "drop.HandleEvent(517)"}));
}

TEST_F(DispatchTest, AcceptedRegisteredButtonClosesWithItsResponseBeforeTheBrowsesSeeIt) {
  TestWindow window(journal_);
  window.registerParts = [this](TestWindow& w) {
    w.AddBrowse(&first_);
    w.AddButton(kClose, ResponseCode::Completed);
  };
  Mark();
  backend_->pressButton(kClose);
  EXPECT_EQ(window.Execute(), ResponseCode::Completed);
  // Notified ends the event's handling: no control handler, no browse list; then the
  // posted close reaches them and the window closes.
  EXPECT_EQ(Since(0),
            (Journal{"OnAccepted(5)", "OnCloseRequest", "b1.ProcessEvent(513)", "b1.RefreshRange", "b1.Teardown"}));
}

// A second registration for the same control is accepted but has no effect: the lookup stops at
// the first entry, so the answer is Completed and not Cancelled.
TEST_F(DispatchTest, FirstButtonEntryOfAControlWins) {
  TestWindow window(journal_);
  window.registerParts = [](TestWindow& w) {
    w.AddButton(kClose, ResponseCode::Completed);
    w.AddButton(kClose, ResponseCode::Cancelled);
  };
  backend_->pressButton(kClose);
  EXPECT_EQ(window.Execute(), ResponseCode::Completed);
}

TEST_F(DispatchTest, WindowClosedWithoutCloseWithAnswersCancelled) {
  TestWindow window(journal_);
  backend_->closeBox();
  EXPECT_EQ(window.Execute(), ResponseCode::Cancelled);
  // Cancelled is just what Execute returns; the RESPONSE field keeps NotSet, so code that reads
  // the field must expect that value.
  EXPECT_EQ(window.RESPONSE, ResponseCode::NotSet);
  EXPECT_FALSE(qor::IsWindowOpen(window.window));
}

TEST_F(DispatchTest, NotifiedOnCloseKeepsTheWindowOpenAndProceedLetsItClose) {
  TestWindow window(journal_);
  RegisterParts(window);
  // One scripted answer for two close requests: the first is refused with Notified, the second
  // finds no answer left and goes through.
  window.closeAnswers = {Outcome::Notified};
  bool openAfterRefusedClose = false;
  Mark();
  backend_->closeBox();
  Mark();
  backend_->run([&] { openAfterRefusedClose = qor::IsWindowOpen(window.window); });
  backend_->closeBox();
  EXPECT_EQ(window.Execute(), ResponseCode::Cancelled);

  EXPECT_TRUE(openAfterRefusedClose);
  EXPECT_EQ(Between(0), (Journal{"OnCloseRequest"}));  // the browse lists never saw it
  EXPECT_EQ(Count(journal_, "OnCloseRequest"), 2);
  // Two requests but one 513 at the browse, because the refused close ended before the registries
  // were reached.
  EXPECT_EQ(Count(journal_, "b1.ProcessEvent(513)"), 1);
  EXPECT_FALSE(qor::IsWindowOpen(window.window));
}

TEST_F(DispatchTest, HaltLeavesTheLoopWithTheWindowStillOpen) {
  TestWindow window(journal_);
  RegisterParts(window);
  // An empty optional means no scripted answer, so other controls keep their normal handling.
  window.acceptedAnswer = [](qor::ControlId accepted) -> std::optional<Outcome> {
    if (accepted == kOther) return Outcome::Halt;
    return std::nullopt;
  };
  // No closing step is queued: Halt alone must make Execute return. The zero pending steps below
  // confirm that the press was taken.
  backend_->pressButton(kOther);
  EXPECT_EQ(window.Execute(), ResponseCode::Cancelled);
  EXPECT_TRUE(qor::IsWindowOpen(window.window));
  EXPECT_EQ(Count(journal_, "b1.ProcessEvent(1)"), 0);
  EXPECT_EQ(backend_->pendingSteps(), 0u);
}

TEST_F(DispatchTest, WindowHandlerAnsweringNonZeroEndsTheEventThere) {
  TestWindow window(journal_);
  RegisterParts(window);
  // The same 517 that gives three entries when the handler lets it pass gives none here.
  // AUTOREFRESH can stay on, because the range checks are skipped along with the browses and the
  // drop.
  window.windowEventAnswer = [](int event) -> std::optional<Outcome> {
    if (event == qor::event::LoseFocus) return Outcome::Notified;
    return std::nullopt;
  };
  Mark();
  backend_->activate(false);
  Mark();
  backend_->closeBox();
  window.Execute();
  EXPECT_EQ(Between(0), Journal{});
}

TEST_F(DispatchTest, AutoRefreshRefreshesOnceForEveryBrowseWhoseRangeChanged) {
  TestWindow window(journal_);
  RegisterParts(window);
  backend_->run([this] { first_.rangeChanged = second_.rangeChanged = true; });
  Mark();
  backend_->pressButton(kOther);
  Mark();
  // The flag goes off and the ranges are marked again in one step, so no event can be handled
  // between the two changes.
  backend_->run([&window, this] {
    window.AUTOREFRESH = 0;
    first_.rangeChanged = second_.rangeChanged = true;
  });
  Mark();
  backend_->pressButton(kOther);
  Mark();
  backend_->closeBox();
  window.Execute();

  const Journal changed = Between(0);
  // Each changed browse triggers a refresh of the whole window, and each refresh covers both
  // browses. Two changed ranges therefore give 2 refreshes, and 2 entries for b1 as well as for
  // b2.
  EXPECT_EQ(Count(changed, "Refresh(0)"), 2);
  EXPECT_EQ(Count(changed, "b1.ReapplySort(0)"), 2);
  EXPECT_EQ(Count(changed, "b2.RefreshControls"), 2);
  const Journal withoutAutoRefresh = Between(2);
  EXPECT_EQ(Count(withoutAutoRefresh, "Refresh(0)"), 0);
  // Without AUTOREFRESH the browses are not even asked whether their range changed.
  EXPECT_EQ(Count(withoutAutoRefresh, "b1.RefreshRange"), 0);
}

TEST_F(DispatchTest, RejectedControlBeepsAndIsSelectedAgain) {
  TestWindow window(journal_);
  backend_->run([] { qor::POST(qor::event::Rejected, kEntry); });
  qor::ControlId focused = 0;
  backend_->run([&focused] { focused = qor::FOCUS(); });
  backend_->closeBox();
  window.Execute();
  EXPECT_EQ(backend_->beeps(), 1);
  EXPECT_EQ(focused, kEntry);
  // Selecting the control again comes back as an event of its own, so the selection handler runs
  // for kEntry, which is 6.
  EXPECT_EQ(Count(journal_, "OnSelected(6)"), 1);
}

TEST_F(DispatchTest, NestedEventLoopRunsInsideOneEventAndTheOuterEventResumes) {
  Journal innerJournal;
  ResponseCode innerResponse = ResponseCode::NotSet;
  int eventAfterInner = 0;
  qor::ControlId acceptedAfterInner = 0;
  first_.onEvent = [&] {
    // The hook is called for other events too, such as the close. Without this guard each of them
    // would open another inner window.
    if (qor::EVENT() != qor::event::Accepted || qor::ACCEPTED() != kOther) return;
    // A journal of its own keeps the inner window's entries out of journal_, where two
    // neighbouring entries are compared below.
    TestWindow inner(innerJournal, kInnerResource);
    inner.registerParts = [](TestWindow& w) { w.AddButton(kInnerOk, ResponseCode::Completed); };
    innerResponse = inner.Execute();
    // Read after the inner loop has ended: event and accepted control must be those of the outer
    // press again, not those of kInnerOk.
    eventAfterInner = qor::EVENT();
    acceptedAfterInner = qor::ACCEPTED();
  };
  TestWindow window(journal_);
  RegisterParts(window);
  backend_->pressButton(kOther);
  // Addressed to the inner window by title. It sits in the same script, but the inner loop takes
  // it while the outer event is still being handled.
  backend_->pressButton(kInnerOk, kInnerTitle);
  backend_->closeBox();
  EXPECT_EQ(window.Execute(), ResponseCode::Cancelled);

  EXPECT_EQ(innerResponse, ResponseCode::Completed);
  EXPECT_EQ(Count(innerJournal, "OnAccepted(1)"), 1);
  EXPECT_EQ(eventAfterInner, qor::event::Accepted);
  EXPECT_EQ(acceptedAfterInner, kOther);
  // The outer event went on to the rest of its handling after the inner window closed.
  const auto processed = std::find(journal_.begin(), journal_.end(), "b1.ProcessEvent(1)");
  // Fatal on failure, because the next check dereferences the iterator.
  ASSERT_NE(processed, journal_.end());
  EXPECT_EQ(*(processed + 1), "b2.ProcessEvent(1)");
  EXPECT_EQ(Count(journal_, "b1.ProcessEvent(513)"), 1);
}

}  // namespace
}  // namespace quillet::testing
