// Window units, fonts and key codes of the Qt backend.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QKeyEvent>

#include "platform/qt/qt_backend_factory.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/events.h"
#include "tests/platform/qt/qt_fixture.h"

namespace qor::testing {
namespace {

TEST(WindowUnitsTest, ConvertsEdgesSoNeighboursStayNeighbours) {
  // With these sizes one unit is 1.5 pixels both across and down, which gives every expected
  // number in this case.
  const qt::WindowUnits units(6, 12);  // a quarter of 6 and an eighth of 12 pixels
  // The left edge is 8 * 1.5 = 12 and the right edge (8 + 342) * 1.5 = 525, so the width is 525 -
  // 12 = 513.
  EXPECT_EQ(units.toPixels({8, 20, 342, 146}), QRect(12, 30, 513, 219));
  // Two controls side by side share their edge in pixels too.
  const QRect left = units.toPixels({1, 1, 3, 3}), right = units.toPixels({4, 1, 3, 3});
  // QRect::right() is left + width - 1, hence the + 1. The shared edge is unit 4, or pixel 6. A
  // width of 3 units converted by itself would be 4.5 pixels, and rounding that could leave a gap
  // or an overlap.
  EXPECT_EQ(left.right() + 1, right.left());
  EXPECT_EQ(units.toUnitsX(units.toPixelsX(358)), 358);
  EXPECT_EQ(units.toUnitsY(units.toPixelsY(188)), 188);
  EXPECT_EQ(units.toUnitsXCeil(7), 5);  // 7 pixels need 4.67 units
  // 6 pixels are exactly 4 units, so rounding up must not add one to an exact result.
  EXPECT_EQ(units.toUnitsXCeil(6), 4);
  EXPECT_EQ(units.toUnitsYCeil(13), 9);
}

TEST(WindowUnitsTest, ComeFromTheFontsAverageCharacterWidthAndHeight) {
  // The -1 stands for no colour of its own.
  const FontSpec arial{"Arial", 8, 400, -1}, bigger{"Arial", 16, 400, -1};
  const qt::WindowUnits small(arial), large(bigger);
  const QFontMetrics metrics(qt::MakeFont(arial));
  EXPECT_EQ(small.charHeight(), metrics.height());
  const int alphabet = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing the width of 52 letters by 26 gives twice the average, and (n + 1) / 2 then rounds to
  // the nearest pixel: a width of 290 gives 11, then 6, where the true average is 5.58.
  EXPECT_EQ(small.averageCharWidth(), (alphabet / 26 + 1) / 2);
  EXPECT_GT(large.averageCharWidth(), small.averageCharWidth());
  EXPECT_GT(large.charHeight(), small.charHeight());
}

TEST(ToolkitArgumentsTest, QtsStandardOptionsAreTakenOutAndTheRestIsTheProgramsInOrder) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> program, toolkit;
  };
  // An option may have one dash or two, and its value may follow as the next argument or after
  // "=". Names must match whole, so "-styles" stays with the program, and nothing after "--" is
  // taken.
  const Case cases[] = {
      {{"quillet", "-style", "fusion", "--edit", "People.kvd"},
       {"quillet", "--edit", "People.kvd"},
       {"-style", "fusion"}},
      {{"quillet", "-reverse", "--platform=offscreen", "--query"},
       {"quillet", "--query"},
       {"-reverse", "--platform=offscreen"}},
      {{"quillet", "--style", "fusion", "-x"}, {"quillet", "-x"}, {"--style", "fusion"}},
      {{"quillet", "-style"}, {"quillet", "-style"}, {}},  // no value: the program's own fault to report
      {{"quillet", "--", "-reverse"}, {"quillet", "--", "-reverse"}, {}},
      {{"quillet", "-styles", "--reset-layout"}, {"quillet", "-styles", "--reset-layout"}, {}},
  };
  for (const Case& c : cases) {
    // The vector has no null pointer after its last argument, so the split has to stop by the
    // count.
    const qt::SplitArguments split = qt::SplitToolkitArguments(static_cast<int>(c.argv.size()), c.argv.data());
    // The message reads argv[1], so each case needs at least one argument after the program name.
    EXPECT_EQ(split.program, c.program) << c.argv[1];
    EXPECT_EQ(split.toolkit, c.toolkit) << c.argv[1];
  }
}

TEST(FontTest, ArialIsItsMetricTwinWhenItIsNotInstalled) {
  // QFontInfo reports the font Qt really matched, not the one asked for, so this also needs the
  // substitute to be installed.
  const QString family = QFontInfo(qt::MakeFont({"Arial", 8, 400, -1})).family();
  if (qt::ResolveFamily("Arial") == "Arial") GTEST_SKIP() << "Arial is installed";
  EXPECT_EQ(qt::ResolveFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(family, "Liberation Sans");
  EXPECT_EQ(qt::ResolveFamily("Courier New"), "Liberation Mono");
}

TEST(FontTest, StyleGivesWeightItalicUnderlineAndStrikeOut) {
  const QFont plain = qt::MakeFont({"Arial", 10, 400, -1});
  // The style is one number: the weight with the italic, underline and strike-out flags or-ed into
  // it.
  const QFont styled = qt::MakeFont({"Arial", 10, 700 | qt::kItalic | qt::kUnderline | qt::kStrikeOut, 0x0000FF});
  EXPECT_EQ(plain.pointSize(), 10);
  EXPECT_EQ(plain.weight(), QFont::Normal);
  EXPECT_FALSE(plain.italic());
  EXPECT_EQ(styled.weight(), QFont::Bold);
  EXPECT_TRUE(styled.italic());
  EXPECT_TRUE(styled.underline());
  EXPECT_TRUE(styled.strikeOut());
  EXPECT_EQ(qt::FontColor({"Arial", 10, 400, 0x0000FF}), QColor(255, 0, 0));  // 0x00BBGGRR
  EXPECT_FALSE(qt::FontColor({"Arial", 10, 400, -1}).has_value());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct KeyCase {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  const char* text;  // UTF-8
  // Zero in either field means that the key gives no code or no character.
  int code, character;
};

class KeyTranslationTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslationTest, GivesTheRuntimesCodeAndCharacter) {
  const KeyCase& c = GetParam();
  const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, QString::fromUtf8(c.text));
  const qt::RuntimeKey key = qt::TranslateKey(event);
  EXPECT_EQ(key.code, c.code);
  EXPECT_EQ(key.character, c.character);
}

// Modifiers are added to the key's code, and a shifted symbol takes the code of its unshifted key,
// so "!" is '1' + key::Shift. Characters are Windows-1252 bytes: the euro sign is 0x80, while
// control characters such as the \x01 of Ctrl+A give 0. A letter outside A to Z has a character
// but code 0.
const KeyCase kKeyCases[] = {
    {"Letter", Qt::Key_A, Qt::NoModifier, "a", 'A', 'a'},
    {"ShiftLetter", Qt::Key_A, Qt::ShiftModifier, "A", 'A' + key::Shift, 'A'},
    {"CtrlLetter", Qt::Key_A, Qt::ControlModifier, "\x01", 'A' + key::Ctrl, 0},
    {"AltLetter", Qt::Key_X, Qt::AltModifier, "x", 'X' + key::Alt, 'x'},
    {"Digit", Qt::Key_7, Qt::NoModifier, "7", '7', '7'},
    {"KeypadDigit", Qt::Key_7, Qt::KeypadModifier, "7", 0x67, '7'},
    {"ShiftedSymbol", Qt::Key_Exclam, Qt::ShiftModifier, "!", '1' + key::Shift, '!'},
    {"Comma", Qt::Key_Comma, Qt::NoModifier, ",", 0xBC, ','},
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier, "", key::PgDn, 0},
    {"CtrlHome", Qt::Key_Home, Qt::ControlModifier, "", key::Home + key::Ctrl, 0},
    {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "", key::Tab + key::Shift, 0},
    {"CtrlEnter", Qt::Key_Return, Qt::ControlModifier, "\r", key::CtrlEnter, 0},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "\r", key::Enter, 0},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", key::Esc, 0},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", key::Delete, 0},
    {"F2", Qt::Key_F2, Qt::NoModifier, "", 0x71, 0},
    {"Space", Qt::Key_Space, Qt::NoModifier, " ", key::Space, ' '},
    {"AccentedLetter", Qt::Key_Eacute, Qt::NoModifier, "\xC3\xA9", 0, 0xE9},
    {"EuroSign", Qt::Key_unknown, Qt::NoModifier, "\xE2\x82\xAC", 0, 0x80},
    {"ShiftAlone", Qt::Key_Shift, Qt::ShiftModifier, "", 0, 0},
    {"NoWindows1252Form", Qt::Key_unknown, Qt::NoModifier, "\xE2\x88\x9A", 0, 0},
};

std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslationTest, ::testing::ValuesIn(kKeyCases), KeyCaseName);

TEST(TextTest, Windows1252RoundTripsThroughQString) {
  // Bytes 0x80 and 0x9F are where Windows-1252 differs from Latin-1, so a plain Latin-1 conversion
  // would fail here.
  const std::string text = "caf\xE9 \x80 \x9F";
  EXPECT_EQ(qt::ToQString(text), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8"));
  EXPECT_EQ(qt::FromQString(qt::ToQString(text)), text);
  // The square root sign has no Windows-1252 byte and becomes "?" in text, whereas key translation
  // gives 0 for it.
  EXPECT_EQ(qt::FromQString(QString::fromUtf8("\xE2\x88\x9A")), "?");
}

}  // namespace
}  // namespace qor::testing
