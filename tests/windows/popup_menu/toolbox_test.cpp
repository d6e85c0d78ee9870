// The toolbox: the menu's toolbox items as a row of buttons in a window of their own,
// run by a runtime thread of its own, forwarding presses to the owner's thread.
//
// The script's steps for the toolbox window are taken by the toolbox thread whenever it
// waits for input; the test's thread (the owner's, thread 1) meets them through Signals.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "popup_fixture.h"

namespace quillet::testing {
namespace {

// Checks the toolbox window while the test body plays the owner on another thread. A test queues
// steps for the window titled kToolboxTitle, calls OpenToolbox, and waits on a Signal until the
// toolbox thread has come to a certain step. The steps run in the order they were queued, so a
// Reach behind a press or a refresh tells that its effect is there to be looked at. What the
// presses sent to the owner is read with QueuedEvents after the toolbox is closed.
class ToolboxTest : public PopupTest {
 protected:
  qor::WindowView Toolbox() const { return qor::DescribeWindow(menu.ToolboxWindow().number); }

  // Toolbox windows the backend still presents.
  long ShownToolboxes() const {
    // Asks the backend and not the menu, so a window left open is still counted after the menu has
    // dropped its handle.
    const auto shown = headless->shownWindows();
    return std::count_if(shown.begin(), shown.end(), [](const qor::WindowView& w) { return w.label == "P10$W"; });
  }

  // The pointer leads into the given window's own list of controls, so that view must outlive it.
  // Without a match it is nullptr.
  static const qor::ControlView* Button(const qor::WindowView& window, qor::ControlId id) {
    const auto found = std::find_if(window.controls.begin(), window.controls.end(),
                                    [id](const qor::ControlView& c) { return c.id == id; });
    return found == window.controls.end() ? nullptr : &*found;
  }

  // The toolbox thread's next step: copies the toolbox window to `look` (when given), then
  // raises `reached`.
  void Reach(Signal& reached, qor::WindowView* look = nullptr) {
    // The step runs later on the other thread and keeps a reference to `reached` and the pointer
    // `look`, so both must still exist then. A Signal can be raised once, so two steps cannot
    // share one.
    headless->run(
        [this, &reached, look] {
          // The copy has to be complete before the signal is raised, because the owner's thread
          // reads it as soon as Await returns.
          if (look != nullptr) *look = Toolbox();
          reached.Raise();
        },
        kToolboxTitle);
  }
  // The same, and the toolbox thread then waits until `resume` is raised, so that the
  // owner's thread changes its buttons or items between two of the toolbox's steps.
  void ReachAndHold(Signal& reached, Signal& resume, qor::WindowView* look = nullptr) {
    headless->run(
        [this, &reached, &resume, look] {
          if (look != nullptr) *look = Toolbox();
          reached.Raise();
          // The wait ends after five seconds at the latest, so a test that fails before raising
          // `resume` does not block this thread for good.
          resume.Await();
        },
        kToolboxTitle);
  }
};

TEST_F(ToolboxTest, ShowsOneButtonPerToolboxItemInOneRowNextToItsOwner) {
  const qor::Window owner = OpenOwner();
  // The icon is set before the toolbox opens, so that its button is built with it.
  qor::SetPropS(qor::prop::Icon, kChangeButton, "~chg.ico");
  MakeBrowseMenu();
  qor::WindowView toolbox;
  Signal inspected;
  Reach(inspected, &toolbox);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(inspected.Await());
  menu.CloseToolbox();

  EXPECT_EQ(toolbox.title, kToolboxTitle);
  EXPECT_EQ(toolbox.label, "P10$W");
  EXPECT_EQ(toolbox.owner, owner.number);
  EXPECT_NE(toolbox.thread, 1);
  // Insert, Change (an icon with its caption as tool tip), Delete; no Toolbox button.
  ASSERT_EQ(toolbox.controls.size(), 3u);
  // The button with an icon has no text; its caption is checked as the tool tip below.
  const std::vector<std::string> texts{"&Insert", "", "&Delete"};
  // Adds up the widths so far: the first button must start at 0, the second where the first ends.
  // After the loop the sum is the width the window must have, and its height must be that of the
  // tallest button.
  std::int32_t x = 0;
  std::int32_t tallest = 0;
  for (std::size_t i = 0; i < toolbox.controls.size(); ++i) {
    const qor::ControlView& button = toolbox.controls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(button.id, static_cast<qor::ControlId>(i + 1));
    EXPECT_EQ(button.type, qor::ctl::Button);
    EXPECT_EQ(button.text, texts[i]);
    EXPECT_FALSE(button.hidden);
    EXPECT_FALSE(button.disabled);
    EXPECT_EQ(button.rect.x, x);
    EXPECT_EQ(button.rect.y, 0);
    EXPECT_GT(button.rect.width, 0);
    x += button.rect.width;
    tallest = std::max(tallest, button.rect.height);
  }
  EXPECT_EQ(toolbox.controls[1].icon, "~chg.ico");
  EXPECT_EQ(toolbox.controls[1].toolTip, "&Change");
  EXPECT_EQ(toolbox.rect.width, x);
  EXPECT_EQ(toolbox.rect.height, tallest);
}

TEST_F(ToolboxTest, APressChoosesTheNthToolboxItemAndPostsItsEventToTheOwner) {
  OpenOwner();
  menu.Setup();
  menu.AppendItem("Alpha");  // not on the toolbox
  menu.BindItemEvent("&Beta", 700, kEventTarget);
  menu.AppendItem("-");
  menu.MirrorButton("!&Insert", "&Insert", kInsertButton);
  Signal pressed;
  std::string afterFirst;
  // Button numbers count toolbox items. Alpha and the separator are not among them, so 1 is Beta,
  // the second item, and 2 is Insert, the fourth.
  headless->pressButton(1, kToolboxTitle);
  // Runs between the two presses on the toolbox thread, so it sees the first choice before the
  // second replaces it.
  headless->run([&] { afterFirst = menu.LastSelection(); }, kToolboxTitle);
  headless->pressButton(2, kToolboxTitle);
  Reach(pressed);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(pressed.Await());
  EXPECT_EQ(afterFirst, "Beta");
  EXPECT_EQ(menu.LastSelection(), "Insert");
  menu.CloseToolbox();
  EXPECT_EQ(QueuedEvents(), (std::vector<PostedEvent>{{700, kEventTarget}, {qor::event::Accepted, kInsertButton}}));
}

TEST_F(ToolboxTest, Event523MakesTheToolboxFollowTheOwnersButtons) {
  OpenOwner();
  MakeBrowseMenu();
  Signal built, ownerChanged, refreshed;
  qor::WindowView before, after;
  ReachAndHold(built, ownerChanged, &before);
  Reach(refreshed, &after);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(built.Await());
  qor::SetPropS(qor::prop::Text, kInsertButton, "&Add");
  qor::DISABLE(kDeleteButton);
  // Asked for while the toolbox thread is held, so the refresh is already waiting when the thread
  // goes on to its next step.
  menu.RefreshToolbox();
  ownerChanged.Raise();
  ASSERT_TRUE(refreshed.Await());
  menu.CloseToolbox();

  ASSERT_EQ(before.controls.size(), 3u);
  ASSERT_EQ(after.controls.size(), 3u);
  // This copy was taken before the owner's buttons changed, which shows that the later texts come
  // from the refresh.
  EXPECT_EQ(before.controls[0].text, "&Insert");
  EXPECT_FALSE(before.controls[2].disabled);
  EXPECT_EQ(after.controls[0].text, "&Add");
  EXPECT_EQ(after.controls[1].text, "&Change");
  EXPECT_FALSE(after.controls[1].disabled);
  EXPECT_TRUE(after.controls[2].disabled);
}

TEST_F(ToolboxTest, ActivatingTheToolboxAlsoMakesItFollowTheOwnersButtons) {
  OpenOwner();
  MakeBrowseMenu();
  Signal built, ownerChanged, activated;
  qor::WindowView after;
  ReachAndHold(built, ownerChanged);
  // RefreshToolbox is not called in this test, so the new caption can come from the activation
  // alone.
  headless->activate(true, kToolboxTitle);
  Reach(activated, &after);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(built.Await());
  qor::SetPropS(qor::prop::Text, kChangeButton, "&Edit");
  ownerChanged.Raise();
  ASSERT_TRUE(activated.Await());
  menu.CloseToolbox();
  ASSERT_EQ(after.controls.size(), 3u);
  EXPECT_EQ(after.controls[1].text, "&Edit");
}

TEST_F(ToolboxTest, APressOnAButtonDisabledSinceTheLastLookPostsNothing) {
  OpenOwner();
  MakeBrowseMenu();
  Signal built, ownerChanged, done;
  qor::WindowView after;
  ReachAndHold(built, ownerChanged);
  // The button still looks enabled when this press comes. The press itself must look at the
  // owner's button again, find it disabled and drop the choice.
  headless->pressButton(1, kToolboxTitle);
  Reach(done, &after);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(built.Await());
  qor::DISABLE(kInsertButton);  // no refresh asked for
  ownerChanged.Raise();
  ASSERT_TRUE(done.Await());
  menu.CloseToolbox();

  const qor::ControlView* insert = Button(after, 1);
  ASSERT_NE(insert, nullptr);
  // The refused press also brings the toolbox button up to date.
  EXPECT_TRUE(insert->disabled);
  EXPECT_EQ(menu.LastSelection(), "");
  EXPECT_TRUE(QueuedEvents().empty());
}

TEST_F(ToolboxTest, ItemsAddedWhileItIsOpenDoNotShiftItsButtons) {
  OpenOwner();
  MakeBrowseMenu();
  Signal built, ownerChanged, done;
  ReachAndHold(built, ownerChanged);
  headless->pressButton(2, kToolboxTitle);  // made for Change
  Reach(done);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(built.Await());
  // New becomes the second item, and binding an event makes it a toolbox item as well. If the
  // press counted the items afresh, button 2 would now mean New and post 800; it has to stay with
  // Change, for which it was made.
  menu.InsertItem("Insert", "New", "&New", 0);
  menu.BindItemEvent("New", 800, kEventTarget);
  ownerChanged.Raise();
  ASSERT_TRUE(done.Await());
  EXPECT_EQ(menu.LastSelection(), "Change");
  menu.CloseToolbox();

  EXPECT_EQ(QueuedEvents(), (std::vector<PostedEvent>{{qor::event::Accepted, kChangeButton}}));
}

TEST_F(ToolboxTest, OnTheOwnersThreadChooseStillPopsUpTheMenu) {
  const qor::Window owner = OpenOwner();
  MakeBrowseMenu();
  Signal open, ownerDone;
  // Holds the toolbox open during the whole test, so that Choose surely runs beside it.
  ReachAndHold(open, ownerDone);

  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(open.Await());
  menu.OpenToolbox(kToolboxTitle);  // one toolbox at a time: ignored
  headless->answerPopup(2);
  EXPECT_EQ(menu.Choose(), "Change");
  const auto popups = headless->popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].request.owner, owner.number);
  // The Toolbox item is off the toolbox but still belongs to the menu.
  EXPECT_EQ(popups[0].request.text, "|&Insert|&Change|&Delete|-|&Toolbox");
  EXPECT_TRUE(menu.ToolboxRunning());
  // One thread, so the second OpenToolbox did not start another.
  EXPECT_EQ(qor::RunningThreads(), 1);
  // Must come before CloseToolbox: the toolbox thread is still inside its step and could not act
  // on the closing until the wait ran out.
  ownerDone.Raise();
  menu.CloseToolbox();
  EXPECT_EQ(QueuedEvents(), (std::vector<PostedEvent>{{qor::event::Accepted, kChangeButton}}));
}

TEST_F(ToolboxTest, ClosingTheToolboxWindowEndsItsThread) {
  OpenOwner();
  MakeBrowseMenu();
  headless->closeBox(kToolboxTitle);
  menu.OpenToolbox(kToolboxTitle);
  // The window closes on the other thread, so the state below is settled once that thread has
  // ended.
  qor::JoinThreads();
  EXPECT_FALSE(menu.ToolboxRunning());
  EXPECT_EQ(menu.INTOOLBOX, 0);
  EXPECT_FALSE(menu.ToolboxWindow());
  EXPECT_EQ(ShownToolboxes(), 0);
  // No step is left, so the thread ended through the close box and not before reaching it.
  EXPECT_EQ(headless->pendingSteps(), 0u);
  // It can be opened again.
  Signal open;
  Reach(open);
  menu.OpenToolbox(kToolboxTitle);
  EXPECT_TRUE(open.Await());
}

TEST_F(ToolboxTest, TeardownClosesAnOpenToolboxAndWaitsForItsThread) {
  // The first pass tears down right after the start, when the toolbox may not have a window yet;
  // the second waits until it is up and taking input.
  for (const bool waitUntilOpen : {false, true}) {
    SCOPED_TRACE(waitUntilOpen ? "toolbox waiting for input" : "toolbox just started");
    OpenOwner();
    MakeBrowseMenu();
    Signal open;
    if (waitUntilOpen) Reach(open);
    menu.OpenToolbox(kToolboxTitle);
    if (waitUntilOpen) {
      ASSERT_TRUE(open.Await());
    }
    menu.Teardown();
    EXPECT_FALSE(menu.ToolboxRunning());
    EXPECT_EQ(menu.POPUPITEMS, nullptr);
    qor::JoinThreads();
    EXPECT_EQ(qor::RunningThreads(), 0);
    EXPECT_EQ(ShownToolboxes(), 0);
    // Gives the next pass a fresh backend, without windows or steps from this one.
    StartSession();
  }
}

TEST_F(ToolboxTest, BothThreadsUseTheItemsAtOnce) {
  OpenOwner();
  MakeBrowseMenu();
  Signal open;
  Reach(open);
  menu.OpenToolbox(kToolboxTitle);
  ASSERT_TRUE(open.Await());
  // Every refresh walks the items on the toolbox thread while this thread adds more
  // and builds menus from them.
  for (int i = 0; i < 100; ++i) {
    menu.RefreshToolbox();
    // The names differ from pass to pass, so each call finds no such item and adds one.
    menu.BindItemEvent("Extra" + std::to_string(i), 700, kEventTarget);
    if (i % 10 == 0) menu.Choose();
  }
  menu.CloseToolbox();
  // The browse menu's 5 items and the 100 added ones, well below the limit of 255. Fewer would
  // mean that an addition was lost between the threads.
  EXPECT_EQ(menu.Items().size(), 105u);
  // The menu is shown for i = 0, 10, and so on up to 90, which makes ten times.
  EXPECT_EQ(headless->popups().size(), 10u);
}

}  // namespace
}  // namespace quillet::testing
