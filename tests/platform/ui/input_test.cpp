// How the person's input becomes runtime events and changes the window's state.
#include "platform/ui/input.h"

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/properties.h"
#include "tests/platform/ui/browse_rows.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

namespace bw = quillet::browse_window;

// Opens the browse window on a queue of five rows before each test. Its opening events are still
// waiting when the test body starts, and Events() leaves them out of its result. `window` is
// declared after `rows` and so is destroyed before the queue its list shows.
class InputTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = OpenBrowseWindow(&rows.queue);
  }
  // Runs the loop until the script's final close box; answers the events before it.
  std::vector<SeenEvent> Events() { return EventsBeforeCloseBox(); }
  BrowseRows rows{5};
  Window window;
};

// One key press and the event it should cause; a case with event 0 adds nothing to the expected
// list.
struct KeyCase {
  int keyCode;
  int keyChar;
  int event;  // 0: none
};

TEST_F(InputTest, KeysOnTheListScrollOrReachTheLocator) {
  // Ten of the fifteen keys give an event. Ctrl makes no difference to Home and End but silences
  // PgDn, and a letter reaches the locator plain or with Shift, not with Ctrl or Alt, even where
  // Alt+B brings the character 'b'.
  const KeyCase cases[] = {
      {key::Up, 0, event::ScrollUp},
      {key::Down, 0, event::ScrollDown},
      {key::PgUp, 0, event::PageUp},
      {key::PgDn, 0, event::PageDown},
      {key::Home, 0, event::ScrollTop},
      {key::End, 0, event::ScrollBottom},
      {key::Ctrl + key::Home, 0, event::ScrollTop},
      {key::Ctrl + key::End, 0, event::ScrollBottom},
      {key::Ctrl + key::PgDn, 0, 0},
      {'B', 'b', event::AlertKey},
      {'B' + key::Shift, 'B', event::AlertKey},
      {key::Ctrl + 'B', 2, 0},
      {key::Alt + 'B', 'b', 0},
      {112 /* F1 */, 0, 0},
      {key::Insert, 0, 0},
  };
  for (const KeyCase& c : cases) headless->key(c.keyCode, c.keyChar, bw::List);
  std::vector<SeenEvent> seen = Events();
  std::vector<SeenEvent> expected;
  // Each event must carry the code of its own key, so the silent keys in between may not leave
  // theirs on a later event.
  for (const KeyCase& c : cases)
    if (c.event) expected.push_back({c.event, bw::List, 0, c.keyCode, c.event == event::AlertKey ? c.keyChar : 0});
  EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, AlertedKeysGiveEventFifteenAndOthersOnlySetTheKeyCode) {
  // The last argument is the slot of the alert, so one control can hold several alerted keys.
  // Alerts count per control: Down is alerted on the button here and not on the list.
  SetPropV(prop::AlertKey, bw::List, key::Insert, 255);
  SetPropV(prop::AlertKey, bw::List, key::CtrlEnter, 253);
  SetPropV(prop::AlertKey, bw::AutofitAll, key::Down, 1);
  headless->key(key::Insert, 0, bw::List).key(key::CtrlEnter, 0, bw::List).key(key::Delete, 0, bw::List);
  headless->key(key::Down, 0, bw::AutofitAll).key(key::Up, 0, bw::AutofitAll);
  int keyAtClose = 0;
  // Keys without an event don't show in the recorded list, so a script step reads the key code
  // before the close box comes.
  headless->run([&] { keyAtClose = KEYCODE(); });
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::AlertKey, bw::List, 0, key::Insert, 0},
                                          {event::AlertKey, bw::List, 0, key::CtrlEnter, 0},
                                          {event::AlertKey, bw::AutofitAll, 0, key::Down, 0}}));
  EXPECT_EQ(keyAtClose, key::Up);  // the last key, though it gave no event
}

TEST_F(InputTest, AKeyWithoutAControlGoesToTheFocusedOne) {
  // SELECT moves the focus and queues a Selected event, which comes first and with key code 0, as
  // no key has been pressed yet.
  SELECT(bw::List);
  headless->key(key::PgDn);
  std::vector<SeenEvent> seen = Events();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (SeenEvent{event::Selected, bw::List, 0, 0, 0}));
  EXPECT_EQ(seen[1], (SeenEvent{event::PageDown, bw::List, 0, key::PgDn, 0}));
}

TEST_F(InputTest, ClicksSelectRowsAndAlertedMouseCodesGiveFifteen) {
  SetPropV(prop::AlertKey, bw::List, key::MouseDouble, 252);
  SetPropV(prop::AlertKey, bw::List, key::MouseRightUp, 249);
  std::vector<std::pair<int, int>> states;  // selection, row under the mouse, after each
  // Runs as a script step after each mouse action, because the next action overwrites both values.
  auto note = [&] { states.push_back({CHOICE(bw::List), static_cast<int>(GetPropV(prop::MouseRow, bw::List))}); };
  headless->clickRow(bw::List, 3, 2).run(note);
  headless->rightClickRow(bw::List, 5, 1).run(note);   // alerted: no selection change
  headless->doubleClickRow(bw::List, 4, 7).run(note);  // click selects, double click alerted
  headless->rightClickRow(bw::List, 9, 1).run(note);   // below the last row
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::NewSelection, bw::List, 0, key::MouseLeft, 0},
                                          {event::AlertKey, bw::List, 0, key::MouseRightUp, 0},
                                          {event::NewSelection, bw::List, 0, key::MouseLeft, 0},
                                          {event::AlertKey, bw::List, 0, key::MouseDouble, 0},
                                          {event::AlertKey, bw::List, 0, key::MouseRightUp, 0}}));
  // The right click on row 5 moves the mouse row but leaves the selection at 3. The one on row 9
  // gives mouse row 0, since the list has five rows, and keeps the selection at 4.
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{3, 3}, {3, 5}, {4, 4}, {4, 0}}));
  // The column comes from the last click, the one below the rows, so it is updated even when no
  // row was hit.
  EXPECT_EQ(GetPropV(prop::ClickedColumn, bw::List), 1);
}

TEST_F(InputTest, DividersWheelAndThumb) {
  // Without this alert the double click on a divider would give just its ColumnResize, as the test
  // further down shows.
  SetPropV(prop::AlertKey, bw::List, key::MouseDouble, 252);
  int widthAfterDrag = 0, columnAfterDrag = 0, thumb = 0;
  headless->dragDivider(bw::List, 3, 120).run([&] {
    widthAfterDrag = static_cast<int>(GetPropV(prop::ColumnWidth, bw::List, 3));
    columnAfterDrag = static_cast<int>(GetPropV(prop::ClickedColumn, bw::List));
  });
  headless->doubleClickDivider(bw::List, 5);
  // Each wheel notch is an event of its own: 2 gives two ScrollUp, -1 gives one ScrollDown.
  headless->wheel(bw::List, 2).wheel(bw::List, -1);
  // The thumb position is limited to 100, so 140 reads back as 100.
  headless->dragThumb(bw::List, 140).run([&] { thumb = static_cast<int>(GetPropV(prop::ThumbPosition, bw::List)); });
  headless->dragDivider(bw::List, 10, 50);  // no such column: nothing
  std::vector<SeenEvent> seen = Events();
  // The double click on divider 5 gives two events, the resize and then the alert. Wheel and thumb
  // set no key code, so MouseDouble stays on all the events after it.
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::ColumnResize, bw::List, 0, 0, 0},
                                          {event::ColumnResize, bw::List, 0, 0, 0},
                                          {event::AlertKey, bw::List, 0, key::MouseDouble, 0},
                                          {event::ScrollUp, bw::List, 0, key::MouseDouble, 0},
                                          {event::ScrollUp, bw::List, 0, key::MouseDouble, 0},
                                          {event::ScrollDown, bw::List, 0, key::MouseDouble, 0},
                                          {event::ScrollDrag, bw::List, 0, key::MouseDouble, 0}}));
  EXPECT_EQ(widthAfterDrag, 120);
  EXPECT_EQ(columnAfterDrag, 3);
  EXPECT_EQ(thumb, 100);
  EXPECT_EQ(GetPropV(prop::ClickedColumn, bw::List), 5);
}

TEST_F(InputTest, AHeaderClickIsReportedOnlyWhileTheListShowsItsOrder) {
  int clicked = 0;
  headless->clickHeader(bw::List, 2);  // no order shown: a header is no button
  headless->run([] { SetPropV(prop::SortColumn, bw::List, -4); });
  headless->clickHeader(bw::List, 2);
  // Read before the click on column 10, so the value can come only from the click on header 2.
  headless->run([&] { clicked = static_cast<int>(GetPropV(prop::ClickedColumn, bw::List)); });
  headless->clickHeader(bw::List, 10);  // no such column: nothing
  EXPECT_EQ(Events(), (std::vector<SeenEvent>{{event::HeaderPressed, bw::List, 0, 0, 0}}));
  EXPECT_EQ(clicked, 2);
  // The click is only reported; changing the order is left to the program, so the property keeps
  // its -4.
  EXPECT_EQ(GetPropV(prop::SortColumn, bw::List), -4);
}

TEST_F(InputTest, ThumbPositionsTheListHasNotTakenYetGiveWayToTheNewestOne) {
  // Positions reported faster than the thread takes them: only the newest of a run of
  // them counts; a key in between keeps both sides of it.
  headless->run([&] {
    // All five inputs are given within one script step, so the loop can't take one of them before
    // the next has come. 60 replaces 30, the Down key separates the two runs, and 90 replaces 80.
    input::ThumbDragged(window.number, bw::List, 30);
    input::ThumbDragged(window.number, bw::List, 60);
    input::Key(window.number, bw::List, key::Down);
    input::ThumbDragged(window.number, bw::List, 80);
    input::ThumbDragged(window.number, bw::List, 90);
  });
  std::vector<int> thumbs;
  headless->closeBox();
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    // The position has to be read while its event is handled. The first event must show 60
    // although 90 was already waiting, so a position takes effect with its event and not when it
    // is reported.
    if (e.event == event::ScrollDrag) thumbs.push_back(static_cast<int>(GetPropV(prop::ThumbPosition, bw::List)));
    return e.event == event::CloseWindow ? -1 : 0;
  });
  seen = AfterOpening(std::move(seen));
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::ScrollDrag, bw::List, 0, 0, 0},
                                          {event::ScrollDown, bw::List, 0, key::Down, 0},
                                          {event::ScrollDrag, bw::List, 0, key::Down, 0},
                                          {event::CloseWindow, 0, 0, key::Down, 0}}));
  EXPECT_EQ(thumbs, (std::vector<int>{60, 90}));
}

TEST_F(InputTest, ADividerDoubleClickWithoutTheAlertOnlySetsTheKeyCode) {
  headless->doubleClickDivider(bw::List, 2);
  int key = 0;
  headless->run([&] { key = KEYCODE(); });
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::ColumnResize, bw::List, 0, 0, 0}}));
  EXPECT_EQ(key, key::MouseDouble);
}

TEST_F(InputTest, WindowSizeFocusActivationAndTabs) {
  // The minimum size is 358 by 188, so the resize to 100 by 100 further down ends at these values
  // and still gives a Sized event.
  SetPropV(prop::MinWidth, 0, 358);
  SetPropV(prop::MinHeight, 0, 188);
  Rect afterResize, afterShrink;
  headless->resize(458, 238).run([&] { afterResize = GetPosition(0); });
  headless->resize(458, 238);  // the same size: no event
  headless->resize(100, 100).run([&] { afterShrink = GetPosition(0); });
  // Focusing the control that already has the focus gives no second Selected event.
  headless->focus(bw::Close).focus(bw::Close).activate(false).activate(true);
  // Choosing tab 2 is ignored, so there is one NewSelection and the selection stays 1.
  headless->chooseTab(bw::Sheet, 1).chooseTab(bw::Sheet, 2);  // the sheet has one tab
  headless->closeBox();
  // Runs its own loop in place of Events(), because the opening events and the close belong to the
  // expected list here.
  std::vector<SeenEvent> seen = RunLoop([](const SeenEvent& e) { return e.event == event::CloseWindow ? -1 : 0; });
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::OpenWindow, 0, 0, 0, 0},
                                          {event::Sized, 0, 0, 0, 0},
                                          {event::Sized, 0, 0, 0, 0},
                                          {event::Sized, 0, 0, 0, 0},  // back to the minimum
                                          {event::Selected, bw::Close, 0, 0, 0},
                                          {event::LoseFocus, 0, 0, 0, 0},
                                          {event::GainFocus, 0, 0, 0, 0},
                                          {event::NewSelection, bw::Sheet, 0, 0, 0},
                                          {event::CloseWindow, 0, 0, 0, 0}}));
  EXPECT_EQ(afterResize.width, 458);
  EXPECT_EQ(afterResize.height, 238);
  EXPECT_EQ(GetPropV(prop::WindowWidth), 358);
  EXPECT_EQ(afterShrink.height, 188);
  EXPECT_EQ(FOCUS(), bw::Close);
  EXPECT_EQ(GetPropV(prop::Selection, bw::Sheet), 1);
}

TEST_F(InputTest, InputForMissingControlsOrWindowsIsDropped) {
  // Input can name a control or window that doesn't exist, or one of the wrong kind. Such calls
  // must leave no event behind and must not disturb the loop that runs later.
  input::ButtonPressed(window.number, 99);
  input::ButtonPressed(window.number + 1000, bw::Close);
  input::ListMouse(window.number, bw::Close, 1, 1, key::MouseLeft);  // not a list
  DISABLE(bw::AutofitAll);
  headless->pressButton(bw::AutofitAll);  // disabled: no event
  HIDE(bw::Close);
  headless->pressButton(bw::Close);  // hidden: no event
  EXPECT_TRUE(Events().empty());
}

TEST_F(InputTest, TypedTextIsTheEntrysTextAndUpdateCopiesItIntoItsField) {
  ControlId entry = CREATE(0, ctl::Entry);
  // The field is six characters with no room for a terminating zero, which is why it is compared
  // by its explicit size below.
  char field[6] = {};
  SetPropF(prop::Use, entry, FieldRef(FieldType::FixedText, field, sizeof field));
  UNHIDE(entry);
  headless->typeText(entry, "Smithers").acceptEntry(entry);
  std::vector<SeenEvent> seen = Events();
  // Typing alone gives no event; the single Accepted comes from acceptEntry.
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::Accepted, entry, entry, 0, 0}}));
  // The entry keeps all eight characters. Only UPDATE applies the field's length, which turns
  // "Smithers" into "Smithe".
  EXPECT_EQ(GetPropS(prop::Text, entry), "Smithers");
  UPDATE(entry);
  EXPECT_EQ(std::string(field, sizeof field), "Smithe");  // cut to the field
  StoreFixed(field, sizeof field, "Jo");
  // DISPLAY goes the other way, from the field to the entry, and the unused rest of the six
  // characters doesn't show in the text.
  DISPLAY(entry);
  EXPECT_EQ(GetPropS(prop::Text, entry), "Jo");
}

TEST_F(InputTest, InputQueuedBehindAnotherWindowsEventsKeepsItsText) {
  // The browse window's opening events wait in the thread's queue while a loop runs on a
  // second window; keys and typed text for that window then queue up behind them.
  Window second;
  ASSERT_TRUE(pwopen(second, quillet::kBrowseWindow, "SECOND"));
  // Created after pwopen has made the second window current, so the entry belongs to that window
  // and not to the browse window.
  const ControlId entry = CREATE(0, ctl::Entry);
  UNHIDE(entry);
  OPENwindow(second);
  std::string text;
  headless->run(
      [&] {
        // Each `typed` string is destroyed at the end of its pass, while its edit still waits in
        // the queue, so a queued edit has to hold its own copy of the text. The last edit, "smi*",
        // must win.
        for (const std::string typed : {"s", "sm", "smi*"}) {
          input::Key(second.number, entry, 'S', typed.back());
          input::TextEdited(second.number, entry, typed);
        }
      },
      "SECOND");
  // A separate step, so that the queued keys and edits are taken before the text is read.
  headless->run([&] { text = GetPropS(prop::Text, entry); }, "SECOND");
  headless->closeBox("SECOND");
  RunLoop([](const SeenEvent& e) { return e.event == event::CloseWindow ? -1 : 0; });
  EXPECT_EQ(text, "smi*");
  // The loop was left with -1, which doesn't close the window, so it is freed here.
  freewindow(second);
}

}  // namespace
}  // namespace qor::testing
