// Routing toolbar controls to the current target.
#include "window_test_support.h"

namespace quillet::testing {
namespace {

// The fake targets are locals of a test body, so they are already destroyed when TearDown runs;
// Teardown must not call into them.
class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override { toolbar_.Setup(); }
  void TearDown() override { toolbar_.Teardown(); }
  Journal journal_;
  Toolbar toolbar_;
  WindowController window_;
  // Starts at a real request rather than zero, so a test can see whether routing changed it.
  std::int32_t navRequest_ = navigation::PageDown;
};

TEST_F(ToolbarTest, WithoutTargetsNothingHappens) {
  toolbar_.RouteAccepted(&navRequest_, window_);
  // 0 means "ask the targets" and 4 is an unknown id; with nothing registered both must leave
  // Current() null.
  toolbar_.PickTarget(0);
  toolbar_.PickTarget(4);
  toolbar_.ShowTargetButtons();
  EXPECT_EQ(toolbar_.Current(), nullptr);
  EXPECT_EQ(navRequest_, navigation::PageDown);
}

TEST_F(ToolbarTest, TryClaimAsksEveryTargetAndTheLastThatAcceptsBecomesCurrent) {
  FakeTarget first(journal_, "t1", true), second(journal_, "t2", false), third(journal_, "t3", true);
  toolbar_.AddTarget(1, &first);
  toolbar_.AddTarget(2, &second);
  toolbar_.AddTarget(3, &third);
  // t1 accepts first, yet t2 and t3 are still asked, so the later acceptance of t3 replaces that
  // of t1.
  toolbar_.PickTarget(0);
  EXPECT_EQ(journal_, (Journal{"t1.TryClaim", "t2.TryClaim", "t3.TryClaim"}));
  EXPECT_EQ(toolbar_.Current(), &third);

  journal_.clear();
  toolbar_.RouteAccepted(&navRequest_, window_);
  toolbar_.ShowTargetButtons();
  EXPECT_EQ(journal_, (Journal{"t3.OnToolbarEvent", "t3.ShowButtons"}));
  EXPECT_EQ(third.lastNavRequest, &navRequest_);
  EXPECT_EQ(third.lastWindow, &window_);
}

TEST_F(ToolbarTest, WhenNoTargetAcceptsTheCurrentOneStays) {
  FakeTarget first(journal_, "t1"), second(journal_, "t2");
  toolbar_.AddTarget(1, &first);
  toolbar_.AddTarget(2, &second);
  // Picking by id uses Claim, which cannot refuse, so t2 becomes current although its TryClaim
  // answers false.
  toolbar_.PickTarget(2);
  toolbar_.PickTarget(0);
  EXPECT_EQ(toolbar_.Current(), &second);
}

TEST_F(ToolbarTest, PickByIdClaimsThatTargetAndIgnoresUnknownIds) {
  FakeTarget first(journal_, "t1"), second(journal_, "t2");
  toolbar_.AddTarget(10, &first);
  toolbar_.AddTarget(20, &second);
  EXPECT_EQ(toolbar_.Current(), nullptr);  // registering does not make a target current
  toolbar_.PickTarget(20);
  toolbar_.PickTarget(99);
  // The single entry shows that id 99 reached no target, and that a pick by id does not go through
  // TryClaim.
  EXPECT_EQ(journal_, (Journal{"t2.Claim"}));
  EXPECT_EQ(toolbar_.Current(), &second);
}

TEST_F(ToolbarTest, TeardownDisposesTheListAndCanRepeat) {
  toolbar_.Teardown();
  EXPECT_EQ(toolbar_.LIST, nullptr);
  // The fixture's TearDown follows as a third call, so Teardown has to cope with a list that is
  // already gone.
  toolbar_.Teardown();
  toolbar_.RouteAccepted(&navRequest_, window_);  // safe after teardown
}

}  // namespace
}  // namespace quillet::testing
