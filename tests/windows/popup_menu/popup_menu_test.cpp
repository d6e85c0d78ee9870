// Building a popup menu's items and choosing from it on the owner's thread.
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "popup_fixture.h"

namespace quillet::testing {
namespace {

// Drives a PopupMenu through its item list and then through Choose. The item tests need Setup but
// no window; the choosing tests open an owner window first, because mirroring items read its
// buttons. The headless backend stands in for the user: answerPopup sets the number a popup
// returns, and the popups it recorded show the text that was built. QueuedEvents then tells what a
// choice posted, and since it closes the owner window it comes last in a test or a pass. Names()
// lists the item names in menu order, so that one comparison covers both naming and position.
std::vector<std::string> Names(const PopupMenu& menu) {
  std::vector<std::string> names;
  for (const PopupItem& item : menu.Items()) names.emplace_back(item.NAME.view());
  return names;
}

using Strings = std::vector<std::string>;

// ---- Items ----------------------------------------------------------------------------

TEST_F(PopupTest, AppendedItemsGetUniqueNames) {
  menu.Setup();
  EXPECT_EQ(menu.AppendItem("&Insert"), "Insert");
  // A name already taken gets the first free number behind it: the second Insert becomes Insert1
  // and the third, further down, Insert2.
  EXPECT_EQ(menu.AppendItem("&Insert"), "Insert1");
  EXPECT_EQ(menu.AppendItem("-"), "Separator");
  EXPECT_EQ(menu.AppendItem("-"), "Separator1");
  EXPECT_EQ(menu.AppendItem("Insert"), "Insert2");
  // A name given outright is cleaned like one made from a text, so the blank goes, while the text
  // keeps its ampersand and dots.
  EXPECT_EQ(menu.AppendNamedItem("Save As", "Save &As..."), "SaveAs");
  EXPECT_EQ(Names(menu), (Strings{"Insert", "Insert1", "Separator", "Separator1", "Insert2", "SaveAs"}));
  EXPECT_EQ(menu.Items()[5].TEXT.view(), "Save &As...");
}

TEST_F(PopupTest, MarkersOfAnAppendedTextSetTheItemsState) {
  menu.Setup();
  EXPECT_EQ(menu.AppendItem("~+Print"), "Print");
  const PopupItem item = menu.Items().at(0);
  EXPECT_EQ(item.DISABLED, kItemDisabled);
  EXPECT_EQ(item.CHECK, kChecked);
  EXPECT_EQ(item.TEXT.view(), "Print");
  EXPECT_EQ(item.DEPTH, 1);
}

TEST_F(PopupTest, InsertedItemsGoAfterTheirNamedItemAtTheGivenDepth) {
  menu.Setup();
  menu.AppendItem("A");
  menu.AppendItem("C");
  // The arguments are the item to follow, the name, the text and the depth, where 0 asks for a
  // depth to be taken over. B follows A and gets 1, B1 is given 2, and B2 takes 2 from B1.
  EXPECT_EQ(menu.InsertItem("A", "B", "B", 0), "B");
  EXPECT_EQ(menu.InsertItem("B", "B1", "B1", 2), "B1");
  EXPECT_EQ(menu.InsertItem("B1", "B2", "B2", 0), "B2");    // depth of the item it follows
  EXPECT_EQ(menu.InsertItem("Missing", "D", "D", 0), "D");  // no such item: at the end
  EXPECT_EQ(Names(menu), (Strings{"A", "B", "B1", "B2", "C", "D"}));
  std::vector<int> depths;
  for (const PopupItem& item : menu.Items()) depths.push_back(item.DEPTH);
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 2, 2, 1, 1}));
}

TEST_F(PopupTest, AnEmptyAfterNameAppendsEvenWhenAnItemHasAnEmptyName) {
  menu.Setup();
  // A text without letters, digits or underscore leaves an empty name, which is still a valid item
  // here.
  EXPECT_EQ(menu.AppendItem("..."), "");
  menu.AppendItem("A");
  menu.AppendItem("B");
  // If the empty name were looked up, B would go right behind the first item and the order would
  // be "", "B", "A".
  EXPECT_EQ(Names(menu), (Strings{"", "A", "B"}));
}

TEST_F(PopupTest, FindItemMatchesExactlyApartFromTrailingBlanksAndMakesItCurrent) {
  menu.Setup();
  menu.AppendItem("&Insert");
  menu.AppendItem("&Change");
  // Positions count from 1, which leaves 0 free to mean that no item matched.
  EXPECT_EQ(menu.FindItem("Change  "), 2);
  EXPECT_EQ(menu.CurrentItem().TEXT.view(), "&Change");
  EXPECT_EQ(menu.FindItem("change"), 0);
  EXPECT_EQ(menu.FindItem("Chang"), 0);
}

TEST_F(PopupTest, BindItemEventUsesTheNamedItemOrMakesOne) {
  menu.Setup();
  menu.AppendItem("&Open");
  EXPECT_EQ(menu.BindItemEvent("Open", 700, kEventTarget), "Open");
  // No item is called Save yet, so the text given becomes a new item, and its name is what the
  // call returns.
  EXPECT_EQ(menu.BindItemEvent("&Save", 701, kDeleteButton), "Save");
  const auto items = menu.Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].EVENT, 700);
  EXPECT_EQ(items[0].CONTROLID, kEventTarget);
  // Binding an event also puts the item on the toolbox, without a call to ShowOnToolbox.
  EXPECT_EQ(items[0].ONTOOLBOX, 1);
  EXPECT_EQ(items[0].MIMICMODE, kPlainItem);
  EXPECT_EQ(items[1].TEXT.view(), "&Save");
  EXPECT_EQ(items[1].EVENT, 701);
}

TEST_F(PopupTest, MirrorButtonKeepsItsTextAsGivenAndCanLeaveTheToolbox) {
  menu.Setup();
  EXPECT_EQ(menu.MirrorButton("!&Insert", "&Insert", kInsertButton), "Insert");
  menu.ShowOnToolbox("Insert", false);
  const PopupItem item = menu.Items().at(0);
  // The "!" stays in the stored text, unlike the markers AppendItem takes off. The name does not
  // carry it.
  EXPECT_EQ(item.TEXT.view(), "!&Insert");
  EXPECT_EQ(item.MIMICMODE, kMirrorsButton);
  EXPECT_EQ(item.EVENT, qor::event::Accepted);
  EXPECT_EQ(item.CONTROLID, kInsertButton);
  EXPECT_EQ(item.ONTOOLBOX, 0);
}

TEST_F(PopupTest, AMenuHoldsAtMost255Items) {
  menu.Setup();
  // An empty name is how a refused item shows, so the loop stops at the first refusal.
  for (int i = 0; i < PopupMenu::kMaxItems; ++i) ASSERT_FALSE(menu.AppendItem("Item").empty());
  EXPECT_EQ(menu.AppendItem("One too many"), "");
  // No item has this name, so binding would need a new one, and the full menu refuses that too.
  EXPECT_EQ(menu.BindItemEvent("Another", 700, kEventTarget), "");
  EXPECT_EQ(menu.Items().size(), 255u);
  // The first item is plain "Item" and the numbers start with the second, so the 255th is called
  // Item254.
  EXPECT_EQ(menu.FindItem("Item254"), 255);
}

TEST_F(PopupTest, ItemOperationsBeforeSetupOrAfterTeardownDoNothing) {
  EXPECT_EQ(menu.AppendItem("A"), "");
  EXPECT_EQ(menu.FindItem("A"), 0);
  menu.Setup();
  menu.AppendItem("A");
  // Teardown runs three times in this test: here, once more below, and again from the fixture's
  // TearDown. It must therefore bear being called with nothing to release.
  menu.Teardown();
  EXPECT_EQ(menu.POPUPITEMS, nullptr);
  EXPECT_TRUE(menu.Items().empty());
  menu.Teardown();  // nothing left to release
}

// ---- Choosing -------------------------------------------------------------------------

TEST_F(PopupTest, MirroringItemsReadTheirButtonEachTimeTheMenuIsShown) {
  OpenOwner();
  menu.Setup();
  menu.MirrorButton("!&Insert", "&Insert", kInsertButton);

  menu.Choose();
  EXPECT_EQ(LastPopupText(), "|&Insert");
  qor::SetPropS(qor::prop::Text, kInsertButton, "&Add");
  menu.Choose();
  EXPECT_EQ(LastPopupText(), "|&Add");
  // With no text on the button, the caption falls back to the item's own, shown without its "!".
  qor::SetPropS(qor::prop::Text, kInsertButton, "");
  menu.Choose();
  EXPECT_EQ(LastPopupText(), "|&Insert");
  // The item's state is kFollowButton, so the disabled button puts the "~" in front of the
  // caption.
  qor::DISABLE(kInsertButton);
  menu.Choose();
  EXPECT_EQ(LastPopupText(), "|~&Insert");
  // Nothing is stored back: the item still waits for its button.
  EXPECT_EQ(menu.Items()[0].TEXT.view(), "!&Insert");
  EXPECT_EQ(menu.Items()[0].DISABLED, kFollowButton);
}

TEST_F(PopupTest, AButtonsIconGivesTheMenuItsIconParts) {
  OpenOwner();
  qor::SetPropS(qor::prop::Icon, kInsertButton, "~ins.ico");
  menu.Setup();
  menu.MirrorButton("!&Insert", "&Insert", kInsertButton);
  menu.AppendItem("&Change");
  menu.AppendItem("-");
  menu.AppendItem("&Toolbox");
  menu.Choose(40, 30);
  const auto popups = headless->popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].request.text, "|[31848(~ins.ico)]&Insert|[]&Change|-|[]&Toolbox");
  EXPECT_EQ(popups[0].request.x, 40);
  EXPECT_EQ(popups[0].request.y, 30);
  ASSERT_EQ(popups[0].request.entries.size(), 4u);
  // The "~" belongs to the icon's name in the button and in the menu text; the parsed entry comes
  // without it.
  EXPECT_EQ(popups[0].request.entries[0].icon, "ins.ico");
}

TEST_F(PopupTest, TheRuntimesAnswerNamesTheNthItemThatCanBeChosen) {
  OpenOwner();
  menu.Setup();
  menu.AppendItem("A");
  menu.AppendItem("B");
  menu.InsertItem("B", "B1", "B1", 2);
  // An appended item takes the depth of the last one, so B2 joins B1 in the submenu. C needs
  // InsertItem with depth 1 to get back to the top level.
  menu.AppendItem("B2");
  menu.InsertItem("B2", "C", "C", 1);
  // B is a submenu title and has no number, so 2 means B1. The dismissal comes last to show that
  // LastSelection is emptied after a real choice and does not keep "C".
  const std::vector<std::pair<int, std::string>> answers{{1, "A"}, {2, "B1"}, {3, "B2"}, {4, "C"}, {0, ""}};
  for (const auto& [answer, name] : answers) {
    headless->answerPopup(answer);
    EXPECT_EQ(menu.Choose(), name) << "answer " << answer;
    EXPECT_EQ(menu.LastSelection(), name);
    EXPECT_EQ(LastPopupText(), "|A|B{B1|B2}C");
  }
}

TEST_F(PopupTest, ChoosingPostsTheItemsEventToTheOwnersThread) {
  struct Case {
    const char* what;
    int answer;
    const char* name;
    std::vector<PostedEvent> posted;
    int keyCodeAfter;
  };
  // The key code is cleared just where an event is posted. A dismissed menu and a plain item,
  // which returns its name but has no event, leave it alone.
  const std::vector<Case> cases{
      {"dismissed", 0, "", {}, qor::key::MouseRightUp},
      {"plain item", 1, "Plain", {}, qor::key::MouseRightUp},
      {"event item", 2, "Refresh", {{700, kEventTarget}}, 0},
      {"mirroring item", 3, "Delete", {{qor::event::Accepted, kDeleteButton}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenOwner();
    // Setup starts an empty item list again. Without that, the second pass would name its first
    // item Plain1 and the answers would point at old items.
    menu.Setup();
    menu.AppendItem("Plain");
    menu.BindItemEvent("&Refresh", 700, kEventTarget);
    menu.MirrorButton("!&Delete", "&Delete", kDeleteButton);
    // A key code other than 0 has to be set first, or clearing it could not be seen.
    qor::SETKEYCODE(qor::key::MouseRightUp);
    headless->answerPopup(c.answer);
    EXPECT_EQ(menu.Choose(), c.name);
    EXPECT_EQ(qor::KEYCODE(), c.keyCodeAfter);
    EXPECT_EQ(QueuedEvents(), c.posted);
  }
}

TEST_F(PopupTest, AChosenMirroringItemIsAcceptedLikeItsButton) {
  OpenOwner();
  menu.Setup();
  menu.MirrorButton("!&Insert", "&Insert", kInsertButton);
  headless->answerPopup(1);
  EXPECT_EQ(menu.Choose(), "Insert");
  // Queued behind the event that Choose posted, so the loop below meets the button's event first
  // and then comes to an end.
  qor::POST(qor::event::CloseWindow);
  std::vector<qor::ControlId> accepted;
  ASSERT_EQ(qor::StartEventLoop(), 1);
  do {
    // ACCEPTED() must name the button itself, so that the owner's code need not know whether a
    // menu or a press was the source.
    if (qor::EVENT() == qor::event::Accepted) accepted.push_back(qor::ACCEPTED());
  } while (!qor::EndEventLoop(0));
  EXPECT_EQ(accepted, (std::vector<qor::ControlId>{kInsertButton}));
}

class Angled : public TextTranslator {
 public:
  std::string TranslateText(std::string_view text) override { return "<" + std::string(text) + ">"; }
};

TEST_F(PopupTest, CaptionsAreTranslatedWhenShown) {
  OpenOwner();
  Angled translator;
  menu.Setup();
  menu.TRANSLATOR = &translator;
  menu.MirrorButton("!&Insert", "&Insert", kInsertButton);
  menu.AppendItem("Plain");
  menu.Choose();
  // The translator gets the caption as shown, read from the button and without the "!" of the
  // stored text.
  EXPECT_EQ(LastPopupText(), "|<&Insert>|<Plain>");
}

}  // namespace
}  // namespace quillet::testing
