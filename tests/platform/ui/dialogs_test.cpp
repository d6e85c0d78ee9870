// Message boxes, popup menus and the halt, answered and recorded by the headless backend.
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/popup.h"
#include "platform/ui/threads.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

using DialogTest = UiTest;

// Dialog calls are checked from both sides: what the caller gets back and what the headless
// backend recorded about the request. Answers are queued on `headless` before the call and used up
// in order; once none is left, a message box returns its default button and a popup returns 0.
// Menu texts are also parsed directly, since the numbers given to their entries are what a popup
// returns. HALT normally surfaces as a Halted exception, and the last test switches that off to
// see the process end.
TEST_F(DialogTest, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
  Window w = OpenBrowseWindow();
  headless->answerMessageBox(button::No);
  EXPECT_EQ(MessageBox("Save?", "Save Record", icon::Exclamation, button::Yes + button::No, button::Yes), button::No);
  // Unscripted: the default button.
  EXPECT_EQ(MessageBox("Done.", "Info", icon::Asterisk, button::Ok, button::Ok), button::Ok);
  std::vector<MessageBoxRecord> shown = headless->messageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].request.text, "Save?");
  EXPECT_EQ(shown[0].request.caption, "Save Record");
  EXPECT_EQ(shown[0].request.icon, std::string("\xFF\x01\x03\x7F", 4));
  EXPECT_EQ(shown[0].request.buttons, 6);
  EXPECT_EQ(shown[0].request.defaultButton, button::Yes);
  EXPECT_EQ(shown[0].request.owner, w.number);
  EXPECT_TRUE(shown[0].scripted);
  EXPECT_EQ(shown[1].request.icon, std::string("\xFF\x01\x04\x7F", 4));
  EXPECT_FALSE(shown[1].scripted);
  EXPECT_EQ(shown[1].answer, button::Ok);
}

TEST_F(DialogTest, AnAnswerThatWasNotOfferedCountsAsTheDefault) {
  struct Case {
    int buttons, defaultButton, scripted, expected;
  };
  // The scripted answer is taken if it is one offered button, otherwise the default is, and if the
  // default was not offered either, the lowest offered button. In the fourth case neither 0 nor Ok
  // is among Yes and No, so the result is Yes.
  const Case cases[] = {
      {button::Yes + button::No + button::Cancel, button::Cancel, button::Retry, button::Cancel},  // not offered
      {button::Yes + button::No, button::Yes, button::Yes + button::No, button::Yes},              // two at once
      {button::Yes + button::No, button::Ok, button::No, button::No},  // a bad default: the lowest offered
      {button::Yes + button::No, button::Ok, 0, button::Yes},
      {0, 0, 0, button::Ok},  // no buttons: OK
  };
  for (const Case& c : cases) {
    headless->answerMessageBox(c.scripted);
    EXPECT_EQ(MessageBox("t", "c", {}, c.buttons, c.defaultButton), c.expected) << c.buttons << " " << c.scripted;
  }
}

TEST_F(DialogTest, TheMenuTextGivesEntriesNumberedWithoutSeparatorsAndTitles) {
  // Numbers run in reading order through submenus and skip separators and submenu titles: Insert
  // 1, Change 2, Checked 3, Sub1 4, Sub2 5, Last 6. A lone "-" is a separator, but in front of a
  // caption it marks an unchecked entry.
  std::vector<MenuEntry> menu =
      ParseMenuText("|[31848(~ins.ico)]&Insert|~[]&Change|-|+Checked|--Unchecked{Sub1|Sub2}Last");
  ASSERT_EQ(menu.size(), 6u);
  EXPECT_EQ(menu[0].caption, "&Insert");
  EXPECT_EQ(menu[0].icon, "ins.ico");
  EXPECT_EQ(menu[0].number, 1);
  EXPECT_EQ(menu[1].caption, "&Change");
  EXPECT_TRUE(menu[1].disabled);
  EXPECT_TRUE(menu[1].icon.empty());
  EXPECT_EQ(menu[1].number, 2);
  EXPECT_TRUE(menu[2].separator);
  EXPECT_EQ(menu[2].number, 0);
  EXPECT_TRUE(menu[3].checkable && menu[3].checked);
  EXPECT_EQ(menu[3].caption, "Checked");
  EXPECT_TRUE(menu[4].checkable && !menu[4].checked);
  EXPECT_EQ(menu[4].caption, "-Unchecked");  // one check mark only; the rest is caption
  EXPECT_EQ(menu[4].number, 0);              // a submenu title
  ASSERT_EQ(menu[4].submenu.size(), 2u);
  EXPECT_EQ(menu[4].submenu[0].number, 4);
  EXPECT_EQ(menu[4].submenu[1].number, 5);
  EXPECT_EQ(menu[5].caption, "Last");
  EXPECT_EQ(menu[5].number, 6);
}

TEST_F(DialogTest, NestedSubmenusAndUnbalancedMarkers) {
  // A (1), B{B1 (2), C{C1 (3)}} D (4): "}}" climbs two levels.
  std::vector<MenuEntry> menu = ParseMenuText("|A|B{B1|C{C1}}D");
  ASSERT_EQ(menu.size(), 3u);
  ASSERT_EQ(menu[1].submenu.size(), 2u);
  ASSERT_EQ(menu[1].submenu[1].submenu.size(), 1u);
  EXPECT_EQ(menu[1].submenu[1].submenu[0].number, 3);
  EXPECT_EQ(menu[2].caption, "D");
  EXPECT_EQ(menu[2].number, 4);
  // Closing braces with nothing open are dropped, a submenu left open ends with the text, and a
  // bracket that never closes stays part of the caption.
  std::vector<MenuEntry> odd = ParseMenuText("}}A{|[unclosed");
  ASSERT_EQ(odd.size(), 1u);
  ASSERT_EQ(odd[0].submenu.size(), 1u);
  EXPECT_EQ(odd[0].submenu[0].caption, "[unclosed");
  EXPECT_TRUE(ParseMenuText("").empty());
}

TEST_F(DialogTest, PopupsAreRecordedAndAnsweredFromTheScript) {
  Window w = OpenBrowseWindow();
  headless->answerPopup(3);
  headless->answerPopup(7);  // there is no item 7
  // B is a title and takes no number, so A is 1, B1 is 2, B2 is 3 and C is 4: the scripted 3 picks
  // B2. The next menu has just items 1 and 2, so the scripted 7 comes back as 0.
  EXPECT_EQ(POPUP("|A|B{B1|B2}C", 10, 0), 3);
  EXPECT_EQ(POPUP("|A|-|B"), 0);
  EXPECT_EQ(POPUP("|A"), 0);  // unscripted: dismissed
  std::vector<PopupRecord> shown = headless->popups();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].request.text, "|A|B{B1|B2}C");
  EXPECT_EQ(shown[0].request.x, 10);
  EXPECT_EQ(shown[0].request.y, 0);
  EXPECT_EQ(shown[0].request.owner, w.number);
  ASSERT_EQ(shown[0].request.entries.size(), 3u);
  EXPECT_EQ(shown[0].request.entries[1].submenu[1].caption, "B2");
  EXPECT_FALSE(shown[2].scripted);
  std::string huge(20000, 'x');
  POPUP(huge);
  // The recorded text is cut to 9999 characters, whatever the length passed in.
  EXPECT_EQ(headless->popups().back().request.text.size(), 9999u);
}

TEST_F(DialogTest, HaltIsRecordedAndCaughtAsHalted) {
  try {
    HALT(0, "File Access Error");
    // Reached only if HALT comes back to its caller, which code after a HALT never expects.
    FAIL() << "HALT returned";
  } catch (const Halted& h) {
    EXPECT_EQ(h.level, 0);
    EXPECT_EQ(h.text, "File Access Error");
  }
  ASSERT_EQ(headless->halts().size(), 1u);
  EXPECT_EQ(headless->halts()[0].text, "File Access Error");
}

// Takes two texts it does not use because START2 starts procedures of that shape.
void HaltOnAThread(std::string_view, std::string_view) { HALT(0, "from a thread"); }

TEST_F(DialogTest, AHaltOnAStartedThreadEndsThatThreadOnly) {
  START2(&HaltOnAThread);
  // Has to come before the checks, since until the thread has ended its halt may not be recorded
  // yet.
  JoinThreads();
  EXPECT_EQ(RunningThreads(), 0);
  ASSERT_EQ(headless->halts().size(), 1u);
  EXPECT_EQ(headless->halts()[0].text, "from a thread");
}

TEST_F(DialogTest, CursorAndBeep) {
  OpenBrowseWindow();
  SETCURSOR(std::string("\xFF\x01\x03\x7F", 4));
  EXPECT_EQ(headless->cursor(), std::string("\xFF\x01\x03\x7F", 4));
  SETCURSOR();
  EXPECT_EQ(headless->cursor(), "");
  BEEP(150, 16);
  EXPECT_EQ(headless->beeps(), 1);
}

TEST(HaltDeathTest, WithoutATestBackendHaltEndsTheProcessWithItsLevel) {
  // The statement runs in a child process, so neither the changed halt mode nor the exit touches
  // the other tests. Level 0 cannot be mistaken for a HALT that simply returned, because gtest
  // fails a death test whose statement runs to its end.
  EXPECT_EXIT(
      {
        StartHeadlessSession().haltThrows(false);
        HALT(0, "bye");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qor::testing
