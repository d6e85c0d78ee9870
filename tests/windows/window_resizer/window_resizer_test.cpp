// The window resizer on real (headless) windows.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "resizer_fixture.h"
#include "windows/window_controller.h"

namespace quillet::testing {
namespace {

using qor::Rect;

// ---- The browse window ------------------------------------------------------------------

TEST_F(ResizerTest, TheBrowseWindowGrownBy100By50StretchesTheListAndMovesTheButtons) {
  // The window goes from 358 by 188 to 458 by 238. Close, recorded at 300, 171, moves by the whole
  // 100 and 50, while the sheet keeps its corner and takes the growth as size.
  SetUpBrowseWindow();
  const Rects recorded = Current();
  Rects grown, back;
  // These steps are only queued here; they run inside RunLoop, so the locals they capture must
  // live until it returns. Relayout is not called by the test: the resizer has to react to the
  // size events itself. closeBox ends the loop.
  headless->resize(458, 238).run([&] { grown = Current(); }).resize(358, 188).run([&] { back = Current(); }).closeBox();
  RunLoop();

  namespace bw = browse_window;
  EXPECT_EQ(grown[bw::Sheet], (Rect{4, 4, 450, 212}));
  EXPECT_EQ(grown[bw::List], (Rect{8, 20, 442, 196}));
  EXPECT_EQ(grown[bw::AutofitAll], (Rect{345, 221, 45, 14}));
  EXPECT_EQ(grown[bw::Close], (Rect{400, 221, 45, 14}));
  EXPECT_EQ(back, recorded);
  // Still 1 after two relayouts: a flag that the layout has been resized, not a count.
  EXPECT_EQ(resizer.RESIZECALLED, 1);
}

TEST_F(ResizerTest, TheBrowseWindowsListLiesOnItsSheet) {
  SetUpBrowseWindow();
  EXPECT_EQ(resizer.ParentOf(browse_window::List), browse_window::Sheet);
  EXPECT_EQ(resizer.ParentOf(browse_window::Sheet), 0);
  EXPECT_EQ(resizer.ParentOf(browse_window::Close), 0);
  std::vector<qor::ControlId> ids;
  for (const ResizerControl& e : Entries()) ids.push_back(e.ID);
  // The recorded order is checked along with the ids.
  EXPECT_EQ(ids, (std::vector<qor::ControlId>{1, 2, 3, 5}));  // not the tab
}

TEST_F(ResizerTest, TheRecordedSizeIsTheWindowsMinimum) {
  // SetUpBrowseWindow passes 1, 0 to Setup, which makes the recorded size the lower limit and
  // leaves the maximum at 0.
  SetUpBrowseWindow();
  EXPECT_EQ(qor::GetPropV(qor::prop::MinWidth), 358);
  EXPECT_EQ(qor::GetPropV(qor::prop::MinHeight), 188);
  EXPECT_EQ(qor::GetPropV(qor::prop::MaxWidth), 0);
  EXPECT_EQ(qor::GetPropV(qor::prop::Resizable), 1);
  const Rects recorded = Current();
  Rects after;
  std::int64_t width = 0;
  // The request lies below the minimum on both axes. The window stops at 358 wide, so the controls
  // end up on their recorded rectangles.
  headless->resize(200, 100)
      .run([&] {
        after = Current();
        width = qor::GetPropV(qor::prop::WindowWidth);
      })
      .closeBox();
  RunLoop();
  EXPECT_EQ(width, 358);
  EXPECT_EQ(after, recorded);
}

TEST_F(ResizerTest, TheRecordedSizeCanBeTheMaximumInstead) {
  Open("ResizerForm");
  // The last two arguments are swapped against the browse window's, so 300 by 200 now limits
  // growth and the minimum stays 0.
  resizer.Setup(ResizeStrategy::Anchored, 0, 1);
  EXPECT_EQ(qor::GetPropV(qor::prop::MinWidth), 0);
  EXPECT_EQ(qor::GetPropV(qor::prop::MaxWidth), 300);
  EXPECT_EQ(qor::GetPropV(qor::prop::MaxHeight), 200);
}

// ---- Arithmetic and the return to the recorded size ---------------------------------------

TEST_F(ResizerTest, ScaledControlsRoundTheirDecimalResultsToTheNearestUnit) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  // Ok keeps its distance to the right and bottom edges: 240 + 165 = 405 and 170 + 133 = 303. Rows
  // keeps its gaps of 10 and 40 there, so it becomes 465 - 10 - 10 = 445 wide and 333 - 40 - 30 =
  // 263 high.
  SizeTo(465, 333);  // 1.55 across, 1.665 down
  const Rects now = Current();
  EXPECT_EQ(now.at(form::Caption), (Rect{16, 17, 78, 17}));  // 15.5, 16.65, 77.5, 16.65
  EXPECT_EQ(now.at(form::Name), (Rect{109, 10, 186, 12}));   // 108.5 across; top and height kept
  EXPECT_EQ(now.at(form::Ok), (Rect{405, 303, 50, 14}));
  EXPECT_EQ(now.at(form::Help), (Rect{10, 303, 50, 14}));
  EXPECT_EQ(now.at(form::Rows), (Rect{10, 30, 445, 263}));
}

TEST_F(ResizerTest, ReturningToTheRecordedSizePutsEveryControlBackExactly) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  const Rects recorded = Current();
  SizeTo(401, 199);
  const Rects first = Current();
  EXPECT_NE(first, recorded);
  // These uneven sizes leave rounding in nearly every scaled value. If a relayout started from the
  // rectangles of the one before, the errors would add up and the second visit to 401 by 199 would
  // differ from the first.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{377, 211}, {523, 305}, {301, 201}, {611, 203}}) {
    SizeTo(width, height);
  }
  SizeTo(401, 199);
  EXPECT_EQ(Current(), first);  // computed from the recorded rectangles, never from the last ones
  SizeTo(333, 257);
  SizeTo(300, 200);
  EXPECT_EQ(Current(), recorded);
}

TEST_F(ResizerTest, ASizeEventWithTheSameSizeChangesNothing) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  SizeTo(400, 250);
  // Putting the caption somewhere no rule would place it makes it a marker: any relayout that did
  // work would move it back.
  qor::SETPOSITION(form::Caption, 1, 1, 5, 5);
  resizer.Relayout();
  EXPECT_EQ(qor::GetPosition(form::Caption), (Rect{1, 1, 5, 5}));
  // The list of moves belongs to the latest Relayout call, so a call that finds the size unchanged
  // leaves it empty.
  EXPECT_EQ(qor::RECORDSqueue(*resizer.RESIZELIST), 0);
  qor::SETPOSITION(0, 50, 60, qor::kUnchanged, qor::kUnchanged);  // moved, not sized
  resizer.Relayout();
  EXPECT_EQ(qor::GetPosition(form::Caption), (Rect{1, 1, 5, 5}));
}

TEST_F(ResizerTest, RestoreLayoutGivesBackTheRecordedWindowAndControls) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  const Rects recorded = Current();
  SizeTo(420, 260);
  resizer.RestoreLayout();
  // Current() covers only the controls, so the window's own size is checked separately.
  EXPECT_EQ(qor::GetPropV(qor::prop::WindowWidth), 300);
  EXPECT_EQ(qor::GetPropV(qor::prop::WindowHeight), 200);
  EXPECT_EQ(Current(), recorded);
}

TEST_F(ResizerTest, CaptureLayoutRecordsMovedAndNewControls) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  SizeTo(400, 250);
  EXPECT_EQ(resizer.RESIZECALLED, 1);
  qor::SETPOSITION(form::Ok, 200, 100, 50, 14);
  // The id is taken from the return value, since 0 is passed in. The new control gets its
  // rectangle before CaptureLayout, which records whatever is on the window at that moment.
  const qor::ControlId added = qor::CREATE(0, qor::ctl::Button);
  qor::SETPOSITION(added, 5, 5, 20, 10);
  resizer.CaptureLayout();
  EXPECT_EQ(resizer.RESIZECALLED, 0);
  // The present size becomes the new base for later relayouts, and RESIZECALLED starts again from
  // 0.
  EXPECT_EQ(resizer.ORIGWIN.WIDTH, 400);
  EXPECT_EQ(resizer.ORIGWIN.HEIGHT, 250);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 6u);
  // Indexing by id - 1 works because the form's ids run from 1 to 5 and are recorded in that
  // order. The created button comes last and gets the default rules of its type.
  EXPECT_EQ(entries[form::Ok - 1].POS, (ResizerRect{200, 100, 50, 14}));
  EXPECT_EQ(entries.back().ID, added);
  EXPECT_EQ(entries.back().POSITIONALSTRATEGY, 0x0505);
  EXPECT_EQ(entries.back().RESIZESTRATEGY, 3);
}

TEST_F(ResizerTest, AResizerWhoseWindowIsGoneLeavesOtherWindowsAlone) {
  qor::Window formWindow = Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  const qor::Window other = Open(kBrowseWindow);
  const Rects before = Current();
  qor::freewindow(formWindow);
  // The browse window is now the target and has a new size, so a resizer that simply worked on the
  // current target would move its controls, and RestoreLayout would set its width back to 300. All
  // three calls must do nothing instead.
  qor::SETTARGET(other);
  qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, 500, 300);
  resizer.Relayout();
  resizer.RestoreLayout();
  resizer.CaptureLayout();
  EXPECT_EQ(Current(), before);
  EXPECT_EQ(qor::GetPropV(qor::prop::WindowWidth), 500);
  EXPECT_EQ(Entries().size(), 5u);  // still the form's controls
}

// ---- Parents and controls left alone ----------------------------------------------------

TEST_F(ResizerTest, TabsAndExcludedControlsAreNeverRecordedOrMoved) {
  Open("ResizerTabs");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  std::vector<qor::ControlId> ids;
  for (const ResizerControl& e : Entries()) ids.push_back(e.ID);
  // Of ten controls six are recorded; the tab, the one with the skip property and types 19 and 20
  // are missing.
  EXPECT_EQ(ids, (std::vector<qor::ControlId>{tabs::Sheet, tabs::OnTab, tabs::Button, tabs::Label, tabs::TwinA,
                                              tabs::TwinB}));
  const Rects before = Current();
  SizeTo(450, 300);
  const Rects after = Current();
  for (qor::ControlId id : {tabs::Skipped, tabs::Type19, tabs::Type20}) {
    EXPECT_EQ(after.at(id), before.at(id)) << "control " << id;
  }
  // Shows that a relayout really took place; without it the unchanged rectangles above would prove
  // nothing.
  EXPECT_NE(after.at(tabs::Label), before.at(tabs::Label));
}

TEST_F(ResizerTest, AControlOnATabFollowsTheTabsSheet) {
  Open("ResizerTabs");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  // The resource names the tab as parent, but tabs are not recorded, so the parent becomes the
  // sheet that holds the tab.
  EXPECT_EQ(resizer.ParentOf(tabs::OnTab), tabs::Sheet);
  const auto entries = Entries();
  EXPECT_EQ(entries.front().HASCHILDREN, 1);  // the sheet
  // The sheet grows from 200 to 300 wide, so the entry lands on 10 + (20 - 10) x 1.5 = 25.
  // Measured against the window, whose factor is 1.3333, it would land on 27.
  SizeTo(400, 250);
  EXPECT_EQ(qor::GetPosition(tabs::Sheet), (Rect{10, 10, 300, 200}));
  // Within the sheet, 1.5 times as wide: across in proportion, top and height kept.
  EXPECT_EQ(qor::GetPosition(tabs::OnTab), (Rect{25, 40, 120, 12}));
}

TEST_F(ResizerTest, ControlsOnTheSameRectangleDoNotBecomeEachOthersParent) {
  Open("ResizerTabs");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  // Each twin's rectangle encloses the other's, so containment alone would make a cycle. Only the
  // later one takes the earlier as parent. At 1.5 times the size both reach the same place, as
  // TwinB has offset 0 within TwinA.
  EXPECT_EQ(resizer.ParentOf(tabs::TwinB), tabs::TwinA);
  EXPECT_EQ(resizer.ParentOf(tabs::TwinA), 0);
  SizeTo(450, 300);
  EXPECT_EQ(qor::GetPosition(tabs::TwinA), (Rect{330, 60, 90, 15}));
  EXPECT_EQ(qor::GetPosition(tabs::TwinB), (Rect{330, 60, 90, 15}));
}

TEST_F(ResizerTest, AssignParentIgnoresUnrecordedControlsAndCycles) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Anchored, 0, 0);  // Anchored derives no parents
  EXPECT_EQ(resizer.ParentOf(form::Name), 0);
  // Only this first call is valid. The others offer a cycle, an unknown parent, an unknown child
  // and a control as its own parent, and each must leave the links as they are.
  resizer.AssignParent(form::Name, form::Rows);
  resizer.AssignParent(form::Rows, form::Name);  // would make a cycle
  resizer.AssignParent(form::Caption, 99);       // not a control
  resizer.AssignParent(99, form::Rows);
  resizer.AssignParent(form::Caption, form::Caption);
  EXPECT_EQ(resizer.ParentOf(form::Name), form::Rows);
  EXPECT_EQ(resizer.ParentOf(form::Rows), 0);
  EXPECT_EQ(resizer.ParentOf(form::Caption), 0);
  EXPECT_EQ(resizer.ParentOf(99), 0);
}

// ---- Deferred and ordered moves, transparency -----------------------------------------------

class WatchingResizer : public WindowResizer {
 public:
  // Notes the system-wide deferral count at the moment each control is placed, then hands on to
  // the base class, so watching does not alter the layout.
  ResizerRect ComputePlace(qor::ControlId control, const ResizerRect& oldParent, const ResizerRect& newParent,
                           const ResizerRect& recorded) override {
    deferred.push_back(qor::GetPropV(qor::prop::DeferMoves, 0, 0, qor::kSystemTarget));
    return WindowResizer::ComputePlace(control, oldParent, newParent, recorded);
  }
  std::vector<std::int64_t> deferred;
};

TEST_F(ResizerTest, DeferredMovesAreCollectedForTheRuntimeAndAppliedTogether) {
  Open("ResizerForm");
  WatchingResizer watching;
  watching.Setup(ResizeStrategy::Stretching, 0, 0);
  EXPECT_EQ(watching.DEFERMOVES, 1);
  qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, 420, 260);
  watching.Relayout();
  const Rects deferredResult = Current();
  // Five values of 5: the count is set to the number of recorded controls before the first is
  // placed. It must be back at 0 after the pass.
  EXPECT_EQ(watching.deferred, std::vector<std::int64_t>(5, 5));  // one per recorded control
  EXPECT_EQ(qor::GetPropV(qor::prop::DeferMoves, 0, 0, qor::kSystemTarget), 0);

  // A collection the runtime was already making (a negative count) is left to it.
  qor::SetPropV(qor::prop::DeferMoves, 0, -1, 0, qor::kSystemTarget);
  // The size has to differ from the last one, or Relayout would return without placing anything
  // and the -1 would prove nothing.
  qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, 300, 210);
  watching.Relayout();
  EXPECT_EQ(qor::GetPropV(qor::prop::DeferMoves, 0, 0, qor::kSystemTarget), -1);

  // Moved one by one the result is the same.
  qor::SetPropV(qor::prop::DeferMoves, 0, 0, 0, qor::kSystemTarget);
  watching.DEFERMOVES = 0;
  // Cleared so that the next check sees this pass alone: five placements, each with the count at
  // 0.
  watching.deferred.clear();
  qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, 420, 260);
  watching.Relayout();
  EXPECT_EQ(watching.deferred, std::vector<std::int64_t>(5, 0));
  EXPECT_EQ(Current(), deferredResult);
  // The fixture's TearDown reaches only its own resizer, so this local one is taken down here,
  // while the session still runs.
  watching.Teardown();
}

TEST_F(ResizerTest, MovesOneByOneGoTowardsTheShrinkingEdgeFirst) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  resizer.DEFERMOVES = 0;
  const auto moves = [&] {
    std::vector<ResizerMove> list;
    ForEachRow<ResizerMove>(resizer.RESIZELIST, [&](const ResizerMove& m) { list.push_back(m); });
    return list;
  };
  struct Step {
    int width, height;
    bool ascending;
    int (*priority)(const ResizerMove&);
  };
  // Each step is judged against the size before it, so their order matters: 300 by 200 grows
  // wider, then gets lower, then grows both ways. When growing, the controls farthest out go
  // first; when shrinking, the topmost do.
  const std::vector<Step> steps{
      {400, 200, false, [](const ResizerMove& m) { return m.AFTER.XPOS; }},  // only wider
      {400, 150, true, [](const ResizerMove& m) { return m.AFTER.YPOS; }},   // only lower
      {500, 250, false, [](const ResizerMove& m) { return m.AFTER.XPOS * m.AFTER.XPOS + m.AFTER.YPOS * m.AFTER.YPOS; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
    SizeTo(step.width, step.height);
    const auto list = moves();
    // Controls that stay put are listed too: at 400 by 200 Help remains at 10, 170 and still
    // counts.
    ASSERT_EQ(list.size(), 5u);
    for (std::size_t i = 0; i < list.size(); ++i) {
      // At 400 by 200 the priorities are 340, 93, 13, 10 and 10. Help and Rows tie, which is why
      // the order checks below allow equal neighbours. In the last step Ok ends at 440, 220 and
      // gets 193600 + 48400 = 242000.
      EXPECT_EQ(list[i].PRIORITY, step.priority(list[i]));
      if (i == 0) continue;
      if (step.ascending) {
        EXPECT_LE(list[i - 1].PRIORITY, list[i].PRIORITY);
      } else {
        EXPECT_GE(list[i - 1].PRIORITY, list[i].PRIORITY);
      }
    }
  }
}

TEST_F(ResizerTest, TextDisplaysBecomeTransparentOnTheFirstRelayoutOnly) {
  Open("ResizerForm");
  resizer.Setup(ResizeStrategy::Stretching, 0, 0);
  resizer.AUTOTRANSPARENT = 1;
  EXPECT_EQ(qor::GetPropV(qor::prop::Transparent, form::Caption), 0);
  SizeTo(400, 250);
  EXPECT_EQ(qor::GetPropV(qor::prop::Transparent, form::Caption), 1);
  EXPECT_EQ(qor::GetPropV(qor::prop::Transparent, form::Name), 0);  // an entry
  // Switched off by hand after the first relayout: the second one must respect a setting made in
  // between.
  qor::SetPropV(qor::prop::Transparent, form::Caption, 0);
  SizeTo(420, 260);
  EXPECT_EQ(qor::GetPropV(qor::prop::Transparent, form::Caption), 0);
}

// ---- Tear-down ------------------------------------------------------------------------------

TEST_F(ResizerTest, TheWindowControllerTearsTheResizerDownAndItStopsFollowing) {
  SetUpBrowseWindow();
  WindowController controller;
  ASSERT_EQ(controller.Setup(), Outcome::Proceed);
  controller.AttachResizer(&resizer);
  // The controller passes its teardown on to the attached resizer. The fixture's TearDown then
  // calls the resizer's Teardown again, so it has to accept a second call.
  controller.Teardown();
  EXPECT_EQ(resizer.CONTROLQUEUE, nullptr);
  EXPECT_EQ(resizer.RESIZELIST, nullptr);
  const Rects recorded = Current();
  Rects after;
  // The same growth that moves the buttons in the first test must now leave every control where it
  // was.
  headless->resize(458, 238).run([&] { after = Current(); }).closeBox();
  RunLoop();
  EXPECT_EQ(after, recorded);
}

TEST_F(ResizerTest, ADestroyedResizerIsNoLongerCalled) {
  Open(kBrowseWindow);
  // Held by pointer so that it can be destroyed while its window is still open. A registration
  // left behind would make the size event call into a freed object.
  auto owned = std::make_unique<WindowResizer>();
  owned->Setup(ResizeStrategy::Stretching, 1, 0);
  owned.reset();
  headless->resize(458, 238).closeBox();
  RunLoop();
  // The recorded place; a resizer still following would have moved Close to 400, 221.
  EXPECT_EQ(qor::GetPosition(browse_window::Close), (Rect{300, 171, 45, 14}));
}

}  // namespace
}  // namespace quillet::testing
