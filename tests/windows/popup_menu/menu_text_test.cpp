// The menu text and the item numbering, from items as the menu holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/popup.h"
#include "windows/popup_menu_text.h"

namespace quillet {
namespace {

// Checks how popup items become the menu's text, without opening a window or a menu. Item() fills
// a PopupItem by hand, with a name derived from its text, and BuildMenuText turns a list of them
// into one string that the tests compare in full. Three tests also feed that string to
// qor::ParseMenuText, so that the writer and the reader must agree on levels and numbers.
// ChoosableItemName is held to the same numbering, as it turns the runtime's answer back into an
// item.
PopupItem Item(std::string text, int depth = 1, std::string icon = {}) {
  PopupItem item;
  StoreText(item.NAME, ItemNameBase(text));
  StoreText(item.TEXT, text);
  StoreText(item.ICON, icon);
  item.DEPTH = static_cast<std::uint16_t>(depth);
  return item;
}

// Ampersands, blanks and dots drop out while upper and lower case stay, so a name can come out
// empty.
TEST(ItemNameBase, KeepsLettersDigitsAndUnderscore) {
  EXPECT_EQ(ItemNameBase("&Insert"), "Insert");
  EXPECT_EQ(ItemNameBase("-"), "Separator");
  EXPECT_EQ(ItemNameBase("Save &As_2  "), "SaveAs_2");
  EXPECT_EQ(ItemNameBase("&&& ..."), "");
  EXPECT_EQ(ItemNameBase("--"), "");  // only "-" alone is a separator
}

TEST(CaptionMarkers, LeadingMarkersSetTheStateAndAreRemoved) {
  struct Case {
    const char* text;
    const char* caption;
    int disabled;
    int check;
  };
  const Case cases[] = {
      {"~+Print", "Print", kItemDisabled, kChecked}, {"-Option", "Option", kFollowButton, kUnchecked},
      {"+-Both", "Both", kFollowButton, kUnchecked},  // the last check marker wins
      {"~~Twice", "Twice", kItemDisabled, kNoCheck}, {"Plain~+", "Plain~+", kFollowButton, kNoCheck},
      {"-", "-", kFollowButton, kNoCheck},  // a separator keeps its text
  };
  for (const Case& c : cases) {
    // A fresh item for each case, so that a field no marker touches shows its default:
    // kFollowButton for the state, kNoCheck for the check.
    PopupItem item;
    EXPECT_EQ(TakeCaptionMarkers(c.text, item), c.caption) << c.text;
    EXPECT_EQ(item.DISABLED, c.disabled) << c.text;
    EXPECT_EQ(item.CHECK, c.check) << c.text;
  }
}

TEST(MenuText, MarksLevelsStateAndIcons) {
  std::vector<PopupItem> items{Item("&Insert", 1, "ins.ico"), Item("&Change"), Item("-"), Item("&Toolbox")};
  // One icon is enough to give the other items an empty [] part, but the separator stays a bare
  // "-".
  EXPECT_EQ(BuildMenuText(items, nullptr), "|[31848(~ins.ico)]&Insert|[]&Change|-|[]&Toolbox");

  items[0].DISABLED = kItemDisabled;
  items[1].CHECK = kChecked;
  // An unchecked item is marked with the same "-" that stands for a separator; the caption behind
  // it tells them apart.
  items[3].CHECK = kUnchecked;
  EXPECT_EQ(BuildMenuText(items, nullptr), "|~[31848(~ins.ico)]&Insert|+[]&Change|-|-[]&Toolbox");

  // Enabled as read from a button (2) carries no mark; without any icon there are no
  // icon parts at all.
  items[0].DISABLED = kItemEnabled;
  StoreText(items[0].ICON, "");
  EXPECT_EQ(BuildMenuText(items, nullptr), "|&Insert|+&Change|-|-&Toolbox");
}

TEST(MenuText, SubmenusOpenOneLevelAndCloseEveryLevelTheyLeave) {
  const std::vector<PopupItem> oneLevel{Item("A"), Item("B"), Item("B1", 2), Item("B2", 2), Item("C")};
  EXPECT_EQ(BuildMenuText(oneLevel, nullptr), "|A|B{B1|B2}C");

  // D goes from depth 3 back to depth 1, so two braces must close before it. With one, D would
  // land in A's submenu.
  const std::vector<PopupItem> twoLevels{Item("A"), Item("B", 2), Item("C", 3), Item("D")};
  EXPECT_EQ(BuildMenuText(twoLevels, nullptr), "|A{B{C}}D");
  // The runtime reads it back with D on the top level.
  const auto entries = qor::ParseMenuText(BuildMenuText(twoLevels, nullptr));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].caption, "D");
}

TEST(MenuText, ChoosableNumberingSkipsSeparatorsAndSubmenuTitles) {
  const std::vector<PopupItem> items{Item("A"), Item("B"), Item("B1", 2), Item("-", 2), Item("B2", 2), Item("C")};
  // The index is the runtime's answer. A is 1, B opens a submenu and gets no number, B1 is 2, the
  // separator is passed over, B2 is 3 and C is 4. Both 0 and 5, one past the end, give an empty
  // name.
  const std::vector<std::string> expected{"", "A", "B1", "B2", "C", ""};
  for (int answer = 0; answer < static_cast<int>(expected.size()); ++answer) {
    EXPECT_EQ(ChoosableItemName(items, answer), expected[answer]) << "answer " << answer;
  }
  // The runtime numbers the same text the same way.
  const auto entries = qor::ParseMenuText(BuildMenuText(items, nullptr));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].number, 1);
  EXPECT_EQ(entries[1].number, 0);  // B, a title
  ASSERT_EQ(entries[1].submenu.size(), 3u);
  EXPECT_EQ(entries[1].submenu[2].number, 3);  // B2
  EXPECT_EQ(entries[2].number, 4);             // C
}

TEST(MenuText, AnEmptyCaptionStillCountsAsAnItem) {
  const std::vector<PopupItem> items{Item("A"), Item(""), Item("C")};
  const std::string text = BuildMenuText(items, nullptr);
  // The blank holds the empty item's place between the bars, so C is number 3 for the parser and
  // for ChoosableItemName.
  EXPECT_EQ(text, "|A| |C");
  const auto entries = qor::ParseMenuText(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].number, 3);
  EXPECT_EQ(ChoosableItemName(items, 3), "C");
}

// The added brackets show which parts of the text went through the translator.
class Shouting : public TextTranslator {
 public:
  std::string TranslateText(std::string_view text) override { return "<" + std::string(text) + ">"; }
};

TEST(MenuText, CaptionsGoThroughTheTranslatorButSeparatorsDoNot) {
  Shouting translator;
  const std::vector<PopupItem> items{Item("&Open"), Item("-"), Item("&Quit")};
  // A translated separator would read "<->" and no longer be the lone "-" that marks one.
  EXPECT_EQ(BuildMenuText(items, &translator), "|<&Open>|-|<&Quit>");
}

}  // namespace
}  // namespace quillet
