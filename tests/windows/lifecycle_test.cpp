// Setting a controller up, opening, refreshing, and tearing it down.
#include "errors/error_manager.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/bind.h"
#include "tests/files/test_files.h"
#include "tests/support/temp_folder.h"
#include "window_test_support.h"

namespace quillet::testing {
namespace {

using LifecycleTest = WindowControllerTest;

TEST_F(LifecycleTest, SetupSetsTheDefaultsAndRemembersTheRequest) {
  WindowController controller;
  // Assigned before Setup, which copies it into ORIGINALREQUEST.
  controller.REQUEST = RequestCode::Change;
  EXPECT_EQ(controller.Setup(), Outcome::Proceed);
  EXPECT_EQ(controller.ORIGINALREQUEST, RequestCode::Change);
  EXPECT_EQ(controller.INSERTACTION, 2);
  EXPECT_EQ(controller.DELETEACTION, 2);
  EXPECT_EQ(controller.CHANGEACTION, 1);
  EXPECT_EQ(controller.CANCELACTION, 3);
  EXPECT_EQ(controller.AUTOTOOLBAR, 1);
  EXPECT_EQ(controller.AUTOREFRESH, 1);
  EXPECT_EQ(controller.RESETONGAINFOCUS, 0);
  EXPECT_NE(controller.BROWSES, nullptr);
  EXPECT_NE(controller.BUTTONS, nullptr);
  EXPECT_NE(controller.FILEDROPS, nullptr);
  // The base class runs no other procedure by itself and answers Cancelled; control 7 needs no
  // registration for that.
  EXPECT_EQ(controller.ExecuteOther(7, RequestCode::Print), ResponseCode::Cancelled);
  EXPECT_EQ(controller.Teardown(), Outcome::Proceed);
}

// A key code waiting before Setup and the code expected after it. 2 and 130 are cleared to 0,
// while 5 and 1 come through unchanged.
struct PendingKeyCase {
  int pending;
  int afterSetup;
};
class PendingKey : public LifecycleTest, public ::testing::WithParamInterface<PendingKeyCase> {};

TEST_P(PendingKey, SetupClearsOnlyTheRightButtonCodes) {
  // Must precede Setup, which is where the pending code is examined.
  qor::SETKEYCODE(GetParam().pending);
  WindowController controller;
  controller.Setup();
  EXPECT_EQ(qor::KEYCODE(), GetParam().afterSetup);
  controller.Teardown();
}

INSTANTIATE_TEST_SUITE_P(Codes, PendingKey,
                         ::testing::Values(PendingKeyCase{2, 0}, PendingKeyCase{130, 0}, PendingKeyCase{5, 5},
                                           PendingKeyCase{1, 1}));

TEST_F(LifecycleTest, NamesBoundWhileSetUpVanishWithTeardown) {
  std::int32_t value = 0;
  WindowController controller;
  controller.Setup();
  qor::BIND("Controller:Value", qor::FieldRef::Of(value));
  // Shows that the lookup does find the name while the controller is set up, so the empty result
  // after Teardown means it was removed. The binding refers to a local variable and must not
  // outlive it.
  EXPECT_FALSE(qor::LookupBound("Controller:Value").empty());
  controller.Teardown();
  EXPECT_TRUE(qor::LookupBound("Controller:Value").empty());
}

// One browse serves both controllers in turn, so the journal is cleared on each pass. Marking
// happens on registration: REQUEST has to be in place before AddBrowse, and the count is taken
// straight after it.
TEST_F(LifecycleTest, SelectRequestMarksRegisteredBrowsesAsSelecting) {
  FakeBrowse browse(journal_, "b");
  for (RequestCode request : {RequestCode::Select, RequestCode::Change}) {
    journal_.clear();
    WindowController controller;
    controller.REQUEST = request;
    controller.Setup();
    controller.AddBrowse(&browse);
    EXPECT_EQ(Count(journal_, "b.SetSelecting(1)"), request == RequestCode::Select ? 1 : 0);
    controller.Teardown();
  }
}

TEST_F(LifecycleTest, TeardownReleasesEveryPartOnceAndASecondOneChangesNothing) {
  FakeBrowse first(journal_, "b1");
  FakeBrowse second(journal_, "b2");
  FakeFileDrop drop(journal_);
  FakeResizer resizer(journal_);
  Toolbar toolbar;
  // Two files whose record buffers a form saved: the copies go with the form, unapplied.
  qor::testing::TempFolder folder;
  ErrorManager errors;
  errors.Setup();
  files_test::DeclaredFile<files_test::Ticket> extraFile(files_test::TicketDeclaration(folder.file("extra.kvd")));
  files_test::DeclaredFile<files_test::Ticket> primaryFile(files_test::TicketDeclaration(folder.file("primary.kvd")));
  FileManager extra, primaryManager;
  RelatedFiles primary;
  for (auto [manager, declared] : {std::pair{&extra, &extraFile}, {&primaryManager, &primaryFile}}) {
    manager->Setup(declared->file, errors);
    // BUFFER refers to the declared record itself, not to a copy, so the Store calls below change
    // the very memory that CaptureBuffer saves.
    manager->BUFFER = RecordBufferRef{&declared->record, &declared->file.layout(), sizeof(files_test::Ticket)};
  }
  primary.Setup(primaryManager, false);
  // "Saved" goes into the captured copy and "Changed" then replaces it in the live record. If
  // Teardown restored the copy instead of dropping it, NAME would read "Saved" again.
  files_test::Store(primaryFile.record.NAME, "Saved");
  const std::uint16_t extraCopy = extra.CaptureBuffer();
  const std::uint16_t primaryCopy = primaryManager.CaptureBuffer();
  files_test::Store(primaryFile.record.NAME, "Changed");

  WindowController controller;
  controller.Setup();
  controller.AddBrowse(&first);
  controller.AddBrowse(&second);
  controller.AddFileDrop(&drop);
  controller.AttachToolbar(&toolbar);
  controller.AttachResizer(&resizer);
  // Saved copies reach the controller by two routes: further files through AddFormFile, the
  // primary file through PRIMARY and SAVED. Teardown has to drop both kinds.
  controller.AddFormFile(&extra, extraCopy);
  controller.PRIMARY = &primary;
  controller.SAVED = primaryCopy;
  std::int32_t field = 0, recall = 0;
  controller.AddHistory(qor::FieldRef::Of(field), qor::FieldRef::Of(recall), kEntry);
  // Checked here so that the null LIST after Teardown is known to be a change.
  ASSERT_NE(toolbar.LIST, nullptr);

  EXPECT_EQ(controller.Teardown(), Outcome::Proceed);
  // Release order is part of the expectation: browses as registered, then the file drop, then the
  // resizer.
  EXPECT_EQ(journal_, (Journal{"b1.Teardown", "b2.Teardown", "drop.Release", "resizer.Teardown"}));
  EXPECT_EQ(controller.SAVED, 0);
  EXPECT_EQ(qor::RECORDSqueue(*extra.BUFFERS), 0);  // dropped
  EXPECT_EQ(qor::RECORDSqueue(*primaryManager.BUFFERS), 0);
  EXPECT_EQ(files_test::Trimmed(primaryFile.record.NAME, sizeof primaryFile.record.NAME), "Changed");  // not applied
  EXPECT_EQ(controller.DEAD, 1);
  EXPECT_EQ(toolbar.LIST, nullptr);
  // The registry pointers are reset to null and not left dangling, so they can be tested after
  // Teardown.
  for (qor::Queue* registry :
       {controller.BROWSES, controller.BUTTONS, controller.FILEDROPS, controller.HISTORY, controller.FILES}) {
    EXPECT_EQ(registry, nullptr);
  }

  // Emptied first, so that an empty journal after the second call proves that no part was released
  // twice.
  journal_.clear();
  EXPECT_EQ(controller.Teardown(), Outcome::Notified);
  EXPECT_TRUE(journal_.empty());
  // Controller teardown leaves the file managers and their relation standing, so the test ends
  // them itself. The error manager goes last because both file managers were set up with it.
  primary.Teardown();
  extra.Teardown();
  primaryManager.Teardown();
  errors.Teardown();
}

TEST_F(LifecycleTest, TeardownWithoutSetupAnswersNotified) {
  WindowController controller;
  EXPECT_EQ(controller.Teardown(), Outcome::Notified);
  // Notified is also the answer to a repeated Teardown; DEAD tells the cases apart, staying 0 when
  // there was never a Setup and being 1 after a real teardown.
  EXPECT_EQ(controller.DEAD, 0);
}

TEST_F(LifecycleTest, DeadControllerRunsNoEventLoop) {
  TestWindow window(journal_);
  ASSERT_EQ(window.Setup(), Outcome::Proceed);
  window.Teardown();
  backend_->closeBox();
  // Called directly, because Execute would run Setup first. The window is still open at this
  // point, since Teardown does not close it, so it is the dead controller that keeps the loop from
  // starting.
  window.EventLoop();
  EXPECT_EQ(backend_->pendingSteps(), 1u);  // nothing took the step
  EXPECT_TRUE(qor::IsWindowOpen(window.window));
}

TEST_F(LifecycleTest, FailedSetupSkipsTheLoopButStillTearsDown) {
  TestWindow window(journal_, "NoSuchResource");
  EXPECT_EQ(window.Execute(), ResponseCode::Cancelled);
  // DEAD is 1 although Setup failed on the unknown resource, so Execute calls Teardown on this
  // path as well and whatever was set up before the failure gets released.
  EXPECT_EQ(window.DEAD, 1);
}

TEST_F(LifecycleTest, OpeningFinishesOnceRefreshesAndSelectsTheFirstField) {
  FakeBrowse browse(journal_, "b");
  TestWindow window(journal_);
  window.registerParts = [&browse](TestWindow& w) {
    w.AddBrowse(&browse);
    w.FIRSTFIELD = kEntry;
  };
  qor::ControlId focused = 0;
  backend_->run([&focused] { focused = qor::FOCUS(); });
  backend_->closeBox();
  window.Execute();
  // List keys are armed before any refresh or event reaches the browse, hence the very first
  // entry.
  EXPECT_EQ(journal_.front(), "b.ArmListKeys");
  EXPECT_EQ(Count(journal_, "b.ReapplySort(0)"), 1);
  // Masked, because INITED can also carry kFirstSizeSeen by the time the window closes.
  EXPECT_EQ(window.INITED & WindowController::kOpeningFinished, WindowController::kOpeningFinished);
  EXPECT_EQ(focused, kEntry);
}

// Opening a window brings a size event of its own, which must not cause a second refresh. It is
// merely recorded in INITED as kFirstSizeSeen; from then on each size change refreshes once.
TEST_F(LifecycleTest, FirstSizeChangeAfterOpeningCausesNoRefreshLaterOnesDo) {
  FakeBrowse browse(journal_, "b");
  TestWindow window(journal_);
  window.registerParts = [&browse](TestWindow& w) { w.AddBrowse(&browse); };
  Mark();  // after 515 and the first 561
  backend_->resize(300, 160);
  Mark();
  backend_->resize(320, 170);
  Mark();
  backend_->closeBox();
  window.Execute();
  // 1 for the opening plus 2 for the resizes. A total of 4 would mean that the opening's size
  // event had refreshed as well.
  EXPECT_EQ(Count(journal_, "Refresh(0)"), 3);  // opening, then two resizes
  EXPECT_EQ(Count(Between(0), "Refresh(0)"), 1);
  EXPECT_EQ(Count(Between(1), "Refresh(0)"), 1);
  EXPECT_EQ(window.INITED, WindowController::kOpeningFinished | WindowController::kFirstSizeSeen);
}

class RegainFocus : public LifecycleTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(RegainFocus, ForcesTheRefreshOnlyWithResetOnGainFocus) {
  FakeBrowse browse(journal_, "b");
  FakeFileDrop drop(journal_);
  TestWindow window(journal_);
  window.registerParts = [&](TestWindow& w) {
    w.AddBrowse(&browse);
    w.AddFileDrop(&drop);
    w.RESETONGAINFOCUS = GetParam();
  };
  // The window has to lose focus before it can regain it. The mark comes after this step, so
  // entries caused by the loss stay out of the compared slice.
  backend_->activate(false);
  Mark();
  backend_->activate(true);
  Mark();
  backend_->closeBox();
  window.Execute();
  // The 8-bit parameter is promoted to int here, giving the text "0" or "1" that the fakes write
  // as their force argument.
  const std::string force = std::to_string(GetParam());
  // The refresh comes before the browse and the file drop see event 518, so they handle it with
  // data already refreshed. The parameter changes the force value and nothing else in the
  // sequence.
  EXPECT_EQ(Between(0),
            (Journal{"Refresh(0)", "b.ReapplySort(" + force + ")", "b.RefreshControls", "drop.Reset(" + force + ")",
                     "b.ProcessEvent(518)", "drop.HandleEvent(518)", "b.RefreshRange"}));
  // The refresh uses up the forced flag, so the next one is not forced by accident.
  EXPECT_EQ(window.FORCEDRESET, 0);
}

INSTANTIATE_TEST_SUITE_P(Flag, RegainFocus, ::testing::Values(0, 1));

TEST_F(LifecycleTest, RefreshWaitsWhileTheWindowSuspendsIt) {
  FakeBrowse browse(journal_, "b");
  TestWindow window(journal_);
  window.registerParts = [&browse](TestWindow& w) { w.AddBrowse(&browse); };
  ASSERT_EQ(window.Setup(), Outcome::Proceed);
  // A pending forced reset outranks the argument: Refresh(0) with this flag set reaches the browse
  // as ReapplySort(1).
  window.FORCEDRESET = 1;
  // Control 0 addresses the window itself. While the property is set, Refresh returns without
  // touching the browses.
  qor::SetPropV(qor::prop::NoRefresh, 0, 1);
  window.Refresh(0);
  EXPECT_EQ(Count(journal_, "b.ReapplySort(1)"), 0);
  EXPECT_EQ(window.FORCEDRESET, 1);  // kept for the refresh that does run
  qor::SetPropV(qor::prop::NoRefresh, 0, 0);
  window.Refresh(0);
  EXPECT_EQ(Count(journal_, "b.ReapplySort(1)"), 1);
  // Setup was called directly and not through Execute, so the matching Teardown is up to the test.
  window.Teardown();
}

TEST_F(LifecycleTest, RedrawBrowsesRereadsEverySelectedRecord) {
  FakeBrowse first(journal_, "b1");
  FakeBrowse second(journal_, "b2");
  WindowController controller;
  controller.Setup();
  controller.AddBrowse(&first);
  controller.AddBrowse(&second);
  controller.RedrawBrowses();
  // Compared before Teardown adds its entries. Nothing but the rereads may appear: no sort is
  // reapplied and no controls are refreshed, unlike in a full refresh.
  EXPECT_EQ(journal_, (Journal{"b1.RereadSelectedRecord", "b2.RereadSelectedRecord"}));
  controller.Teardown();
}

}  // namespace
}  // namespace quillet::testing
