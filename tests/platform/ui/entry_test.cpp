// Entries show their field through their picture and read what the person typed back
// through it; a text that does not read is refused with a message and never stored.
// Also: a list column's editor is shown while it lies over the cell, and a column's text
// colour, a system colour too, reaches the backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/calendar.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/entry_picture.h"
#include "platform/ui/list_format.h"
#include "platform/ui/properties.h"
#include "tests/platform/ui/browse_rows.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

namespace bw = quillet::browse_window;

// Typed text and field values are carried through entry pictures in both directions, first by
// calling EntryText, ReadEntryText and EntryTextLimit directly, then through an entry on a
// headless browse window. In the window tests, typing, focus moves and callbacks are queued on
// `headless` and take effect when Events runs the loop up to the close box, so results are checked
// after that call. The entry is bound to the fixture's `date`, which shows whether a text was
// stored. The last two tests cover a list column's editor and its text colour.
Date DateOf(int year, int month, int day) {
  return Date{static_cast<std::int32_t>(DayOfCalendarDate({year, month, day}))};
}

struct ShownCase {
  const char* picture;
  FieldRef value;
  const char* shown;
};

TEST(EntryPictureTest, ShowsTheFieldThroughThePicture) {
  char name[20];
  StoreFixed(name, sizeof name, "Washington");
  // A day number of 0 stands for no date and is shown as blank.
  Date spring = DateOf(2021, 3, 4), none{0};
  std::int32_t number = -42;
  const ShownCase cases[] = {
      {"@s20", FieldRef::Of(name), "Washington"},  // without the trailing blanks
      {"@s5", FieldRef::Of(name), "Washi"},
      {"", FieldRef::Of(name), "Washington"},
      {"@d02b", FieldRef::Of(spring), "03/04/2021"},
      {"@d2", FieldRef::Of(spring), "3/04/2021"},
      {"@d02b", FieldRef::Of(none), ""},
      {"@n6", FieldRef::Of(number), "-42"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(EntryText(c.picture, c.value), c.shown) << c.picture;
}

struct ReadCase {
  const char* picture;
  const char* typed;
  const char* stored;  // the field's text afterwards
  bool refused;
};

TEST(EntryPictureTest, ReadsTypedTextBackAndRefusesWhatIsNoValue) {
  const ReadCase cases[] = {
      {"@s5", "Washington", "Washi", false},
      {"@s20", "Lee", "Lee", false},
      {"@d02b", "3/4/2021", "03/04/2021", false},
      {"@d02b", "2021-03-04", "03/04/2021", false},
      {"@d02b", "  ", "", false},                   // blank is no date
      {"@d02b", "02/30/2021", "12/25/1999", true},  // no such day
      {"@d02b", "13/45/2021", "12/25/1999", true},
      {"@d02b", "tomorrow", "12/25/1999", true},
      {"@d02b", "12/25/99", "12/25/1999", true},  // a year needs four digits
  };
  for (const ReadCase& c : cases) {
    // The fields are set anew for each case, so a refused text must leave 12/25/1999 behind and
    // not the result of the case before.
    Date field = DateOf(1999, 12, 25);
    char text[20];
    StoreFixed(text, sizeof text, "before");
    const bool isDate = std::string(c.picture).starts_with("@d");
    const FieldRef ref = isDate ? FieldRef::Of(field) : FieldRef::Of(text);
    const std::string problem = ReadEntryText(c.picture, c.typed, ref);
    // ReadEntryText reports through its result: empty means stored, anything else is the reason
    // for the refusal.
    EXPECT_EQ(!problem.empty(), c.refused) << c.typed << ": " << problem;
    // Read back through a wide picture on purpose: "Washington" typed under @s5 must be cut in the
    // field itself, and showing it with @s5 would hide a longer stored text.
    EXPECT_EQ(EntryText(isDate ? "@d02b" : "@s20", ref), c.stored) << c.typed;
    if (c.refused) {
      EXPECT_NE(problem.find("is not a date"), std::string::npos) << problem;
    }
  }

  // Eight signed bits reach from -128 to 127, so 300 is refused rather than wrapped, and 7 stays.
  // Blanks around a number are ignored, as " -12 " shows.
  std::int8_t small = 7;
  EXPECT_NE(ReadEntryText("@n3", "300", FieldRef::Of(small)), "");  // does not fit
  EXPECT_NE(ReadEntryText("@n3", "1x", FieldRef::Of(small)), "");
  EXPECT_EQ(small, 7);
  EXPECT_EQ(ReadEntryText("@n3", " -12 ", FieldRef::Of(small)), "");
  EXPECT_EQ(small, -12);
}

// The most characters an entry takes: what its picture shows of a text field, never more
// than the field holds; texts read whole (dates, numbers) have no limit of their own.
TEST(EntryPictureTest, TakesNoMoreCharactersThanItsFieldHolds) {
  char name[20], sex[1];
  Date day{0};
  std::int32_t number = 0;
  const struct {
    const char* picture;
    FieldRef field;
    std::size_t limit;
  } cases[] = {
      {"@s20", FieldRef::Of(name), 20}, {"@s5", FieldRef::Of(name), 5}, {"@s40", FieldRef::Of(name), 20},
      {"", FieldRef::Of(name), 20},     {"@s1", FieldRef::Of(sex), 1},  {"@d02b", FieldRef::Of(day), 0},
      {"@n6", FieldRef::Of(number), 0}, {"@s20", FieldRef(), 0},
  };
  // The limit is the smaller of picture and field: @s5 on 20 characters gives 5, @s40 gives 20. A
  // result of 0 means no limit, so callers must not take it as room for nothing.
  for (const auto& c : cases) EXPECT_EQ(EntryTextLimit(c.picture, c.field), c.limit) << c.picture;
}

// An entry for a date on the browse window, and what the loop saw until the close box.
class EntryTest : public UiTest {
 protected:
  // The base set-up comes first because the window needs its headless session. DISPLAY comes last,
  // when picture and field are both known, so the entry starts out showing 03/04/2021.
  void SetUp() override {
    UiTest::SetUp();
    window = OpenBrowseWindow(&rows.queue);
    entry = CREATE(0, ctl::Entry);
    UNHIDE(entry);
    SetPropS(prop::Picture, entry, "@d02b");
    SetPropF(prop::Use, entry, FieldRef::Of(date));
    DISPLAY(entry);
  }
  std::vector<SeenEvent> Events() { return EventsBeforeCloseBox(); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& box : headless->messageBoxes())
      texts.push_back(box.request.caption + ": " + box.request.text);
    return texts;
  }

  BrowseRows rows{3};
  Window window;
  // The entry refers to this member instead of holding a copy, so the tests see here what was
  // stored.
  Date date = DateOf(2021, 3, 4);
  ControlId entry = 0;
};

TEST_F(EntryTest, ShowsItsDateAndUpdateStoresATypedOne) {
  EXPECT_EQ(GetPropS(prop::Text, entry), "03/04/2021");
  EXPECT_EQ(GetPropS(prop::Picture, entry), "@d02b");
  // Starts at -1 so that a callback that never ran cannot pass for one that found no error.
  int errorAfter = -1;
  headless->typeText(entry, "12/25/2022").run([&] {
    UPDATE(entry);
    errorAfter = ERRCODE();
  });
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(errorAfter, 0);
  EXPECT_EQ(date.days, DateOf(2022, 12, 25).days);
  EXPECT_TRUE(headless->messageBoxes().empty());
}

TEST_F(EntryTest, ATextThatIsNoDateIsRefusedOnceWithItsReasonAndNeverStored) {
  int errorAfter = -1;
  headless->typeText(entry, "02/30/2021").run([&] {
    UPDATE(entry);
    // Taken between the two updates, so it is the error of the first refusal. The second UPDATE
    // adds neither an event nor a message box.
    errorAfter = ERRCODE();
    UPDATE(entry);  // the same text again: refused, but the person was told already
  });
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(errorAfter, err::EntryRefused);
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::Rejected, entry, 0, 0, 0}}));
  EXPECT_EQ(date.days, DateOf(2021, 3, 4).days);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "Invalid Entry: \"02/30/2021\" is not a date (no such day in the calendar).\n"
            "Type the date as mm/dd/yyyy, or leave it blank for no date.");
}

TEST_F(EntryTest, LeavingAnEditedEntryGivesItsTextToTheFieldOrKeepsTheFocusThere) {
  SELECT(entry);
  ControlId focusAfterRefusal = 0;
  std::int32_t dayAfterAccept = 0;
  // Month 13 is refused, so the move to the list does not happen: a Rejected event appears where
  // Selected for the list would be, and FOCUS still gives the entry. The next text reads as
  // January 2, is stored, and the same move succeeds.
  headless->typeText(entry, "13/45/2021").focus(bw::List).run([&] { focusAfterRefusal = FOCUS(); });
  headless->typeText(entry, "1/2/2023").focus(bw::List).run([&] { dayAfterAccept = date.days; });
  headless->focus(entry).focus(bw::Close);  // not edited: the focus only moves
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::Selected, entry, 0, 0, 0},
                                          {event::Rejected, entry, 0, 0, 0},
                                          {event::Selected, bw::List, 0, 0, 0},
                                          {event::Selected, entry, 0, 0, 0},
                                          {event::Selected, bw::Close, 0, 0, 0}}));
  EXPECT_EQ(focusAfterRefusal, entry);
  EXPECT_EQ(dayAfterAccept, DateOf(2023, 1, 2).days);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(EntryTest, EnterOnAnEntryAcceptsItOnlyWhenItsTextReads) {
  // Read as mm/dd, the first text has month 31 and is refused; the second is the same day written
  // the right way round.
  headless->typeText(entry, "31/12/2021").acceptEntry(entry);
  headless->typeText(entry, "12/31/2021").acceptEntry(entry);
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::Rejected, entry, 0, 0, 0}, {event::Accepted, entry, entry, 0, 0}}));
  EXPECT_EQ(date.days, DateOf(2021, 12, 31).days);
}

TEST_F(EntryTest, TheCompletionPassEndsOnlyWhenEveryEntryReads) {
  // SELECT(0) starts the pass over the entries. "tomorrow" stops it with a Rejected event and no
  // Completed, while the blank text reads as no date and lets it finish.
  headless->typeText(entry, "tomorrow").run([] { SELECT(0); });
  headless->typeText(entry, "").run([] { SELECT(0); });
  std::vector<SeenEvent> seen = Events();
  EXPECT_EQ(seen, (std::vector<SeenEvent>{{event::Rejected, entry, 0, 0, 0}, {event::Completed, 0, 0, 0, 0}}));
  EXPECT_EQ(date.days, 0);  // blank: no date
}

TEST_F(EntryTest, AColumnsEditorIsShownOverItsCellAndHiddenWhenReplaced) {
  // SetUp left the entry visible; hidden first, it can only be shown again by becoming the
  // column's editor.
  HIDE(entry);
  const ControlId other = CREATE(0, ctl::Entry);
  SetPropV(prop::ColumnEditor, bw::List, entry, 2);
  // Noted before the replacement below, which hides this entry again.
  const bool shownThere = GetPropV(prop::Visible, entry) != 0;
  SetPropV(prop::ColumnEditor, bw::List, other, 2);
  EXPECT_TRUE(shownThere);
  EXPECT_EQ(GetPropV(prop::Visible, entry), 0);
  EXPECT_EQ(GetPropV(prop::Visible, other), 1);
  // Editor 0 takes the column's editor away, and the entry that held the place is hidden.
  SetPropV(prop::ColumnEditor, bw::List, 0, 2);
  EXPECT_EQ(GetPropV(prop::Visible, other), 0);
}

TEST_F(EntryTest, AColumnsTextColourReachesTheBackendAsGivenSystemColoursToo) {
  // Written this way the value is 2147483665, above the largest signed 32-bit number, 2147483647.
  // Both the property and the backend must still give it as kSystemGrayText.
  SetPropV(prop::ColumnTextColor, bw::List, 0x80000011LL, 2);  // written unsigned
  SetPropV(prop::ColumnTextColor, bw::List, 0x0000FF, 3);
  WindowView shown;
  // The snapshot is taken inside the loop, while the window is up, and is copied out so that it
  // can be checked after the loop ends.
  headless->run([&] { shown = headless->presented(window.number); });
  Events();
  EXPECT_EQ(GetPropV(prop::ColumnTextColor, bw::List, 2), kSystemGrayText);
  const auto list =
      std::find_if(shown.controls.begin(), shown.controls.end(), [](const ControlView& c) { return c.id == bw::List; });
  ASSERT_NE(list, shown.controls.end());
  // Columns count from 1 in the property and from 0 here, so column 2 is columns[1]. The first was
  // given no colour and shows -1.
  EXPECT_EQ(list->columns[0].textColor, -1);
  EXPECT_EQ(list->columns[1].textColor, kSystemGrayText);
  EXPECT_EQ(list->columns[2].textColor, 0x0000FF);
}

}  // namespace
}  // namespace qor::testing
