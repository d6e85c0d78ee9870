// The browse window as a desktop user meets it, in the real quillet binary under Xvfb with
// real X input (xdotool): the mouse wheel, a live drag of the scroll thumb, columns
// reached sideways, Esc, the keyboard focus after "Autofit all", Ctrl+C onto the
// clipboard (read back with xclip), the record count in the status line, a record another
// station adds shown without a key press, and the window's size kept between runs; every case closes the window with
// Esc and an exit code of 0. What the window shows is compared as pictures of its parts: the same picture means the
// same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/binary_fixture.h"

namespace quillet::e2e {
namespace {

// Parts of the window, in window units of its designed size.
struct Part {
  double x, y, width, height;
};
constexpr Part kRows{10, 32, 320, 120};           // the list's rows, left of its scroll bar
constexpr Part kStatusLine{8, 171, 232, 14};      // under the list, left of the buttons
constexpr double kListX = 179, kListY = 93;       // the middle of the list
constexpr double kThumbX = 345, kThumbTopY = 35;  // the scroll thumb at the top of its bar
constexpr double kAutofitX = 245 + 45 / 2.0, kAutofitY = 171 + 14 / 2.0;

class DesktopTest : public QuilletBinaryTest {
 protected:
  std::string Picture(const std::string& window, const Part& part) {
    return SettledPart(window, part.x, part.y, part.width, part.height);
  }
  // The part's picture once it is no longer `before` and has settled; `before` itself
  // when it does not change within 6 s. (Pictures are compared with == in the checks:
  // a failure must not print them.)
  std::string ChangedPicture(const std::string& window, const Part& part, const std::string& before) {
    Eventually(6s, [&] { return Picture(window, part) != before; });
    return Picture(window, part);
  }
  void Keys(const std::string& window, const std::string& key, int times) {
    for (int n = 0; n < times; ++n) PressKey(window, key);
  }
  // The first record of the data file by last name, as kvd exports it: its cells (names
  // without commas or quotes of their own, as generated).
  std::vector<std::string> FirstRecord() {
    Kvd({"export", folder_.file("Data.kvd"), folder_.file("all.csv")});
    std::ifstream csv(folder_.file("all.csv"));
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    std::vector<std::string> cells;
    std::istringstream split(first);
    for (std::string cell; std::getline(split, cell, ',');) {
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
    }
    fs::remove(folder_.file("all.csv"));
    return cells;
  }
};

TEST_F(DesktopTest, AWheelNotchMovesThreeRows) {
  GenerateDataFile(3000);
  const std::string window = StartBrowsing();
  ASSERT_FALSE(window.empty());
  Keys(window, "Down", 5);  // row 6: a wheel notch of one row or three ends elsewhere
  const std::string onSix = Picture(window, kRows);
  ClickAt(window, kListX, kListY, 5);  // one notch down
  const std::string afterNotch = ChangedPicture(window, kRows, onSix);
  Keys(window, "Up", 3);
  EXPECT_FALSE(afterNotch == onSix) << "the wheel moved nothing";
  EXPECT_TRUE(ChangedPicture(window, kRows, afterNotch) == onSix) << "a notch is not three rows";
  PressKey(window, "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(DesktopTest, TheListFollowsTheThumbWhileItIsDraggedAndStaysWhereItIsReleased) {
  GenerateDataFile(3000);
  const std::string window = StartBrowsing();
  ASSERT_FALSE(window.empty());
  const std::string start = Picture(window, kRows);
  MouseTo(window, kThumbX, kThumbTopY);
  Mouse("mousedown", "1");
  MouseTo(window, kThumbX, kThumbTopY + 30);
  const std::string held = ChangedPicture(window, kRows, start);
  MouseTo(window, kThumbX, kThumbTopY + 70);
  const std::string heldFurther = ChangedPicture(window, kRows, held);
  Mouse("mouseup", "1");
  const std::string released = Picture(window, kRows);
  EXPECT_FALSE(held == start) << "the list did not move while the thumb was held";
  EXPECT_FALSE(heldFurther == held) << "the list stopped following the thumb";
  EXPECT_TRUE(released == heldFurther) << "the list moved again when the thumb was released";
  PressKey(window, "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(DesktopTest, AtItsFirstSizeTheColumnsBeyondTheListAreReachedSideways) {
  GenerateDataFile(300);
  const std::string window = StartBrowsing();
  ASSERT_FALSE(window.empty());
  const std::string start = Picture(window, kRows);
  Keys(window, "Right", 4);
  const std::string scrolled = ChangedPicture(window, kRows, start);
  Keys(window, "Left", 4);
  EXPECT_FALSE(scrolled == start) << "the columns did not scroll";
  EXPECT_TRUE(ChangedPicture(window, kRows, scrolled) == start) << "Left did not bring the first columns back";
  PressKey(window, "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(DesktopTest, AfterAutofitAllTheKeysGoToTheListAtOnce) {
  GenerateDataFile(3000);
  const std::string window = StartBrowsing();
  ASSERT_FALSE(window.empty());
  const std::string start = Picture(window, kRows);
  ClickAt(window, kAutofitX, kAutofitY);
  const std::string fitted = ChangedPicture(window, kRows, start);
  ASSERT_FALSE(fitted == start) << "Autofit all changed nothing";
  PressKey(window, "End");
  EXPECT_FALSE(ChangedPicture(window, kRows, fitted) == fitted) << "End did not reach the list";
  PressKey(window, "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(DesktopTest, CtrlCPutsTheSelectedRowOnTheClipboard) {
  GenerateDataFile(300);
  const std::vector<std::string> first = FirstRecord();
  ASSERT_GE(first.size(), 2u);
  const std::string window = StartBrowsing();
  ASSERT_FALSE(window.empty());
  Picture(window, kRows);
  PressKey(window, "ctrl+c");
  std::string copied;
  EXPECT_TRUE(Eventually(3s, [&] {
    copied = Clipboard();
    return !copied.empty();
  }));
  EXPECT_EQ(copied.rfind(first[0] + "\t" + first[1] + "\t", 0), 0u) << copied;
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), 8) << "nine cells";
  PressKey(window, "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(DesktopTest, TheStatusLineShowsTheRecordCount) {
  GenerateDataFile(3000);
  const auto statusOfARun = [this] {
    const std::string window = StartBrowsing();
    const std::string status = window.empty() ? std::string() : Picture(window, kStatusLine);
    if (!window.empty()) PressKey(window, "Escape");
    EXPECT_EQ(ExitCode(), 0);
    return status;
  };
  const std::string first = statusOfARun();
  const std::string again = statusOfARun();
  // One more record, in the middle of the file: the first page and the selection stay.
  std::ofstream(folder_.file("one.csv")) << "LNAME,FNAME\nMmmirth,Ann\n";
  Kvd({"import", folder_.file("Data.kvd"), folder_.file("one.csv")});
  const std::string withOneMore = statusOfARun();
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(again == first) << "the status line is not the same for the same file";
  EXPECT_FALSE(withOneMore == first) << "the status line does not show the count";
}

TEST_F(DesktopTest, ARecordAnotherStationAddsAppearsWithoutAKeyPress) {
  {
    std::ofstream people(folder_.file("people.csv"));
    people << "LNAME,FNAME\n";
    for (int n = 10; n < 40; ++n) people << "Name" << n << ",Ann\n";
  }
  Kvd({"import", folder_.file("Data.kvd"), folder_.file("people.csv")});
  const std::string window = StartBrowsing();
  ASSERT_FALSE(window.empty());
  const std::string rows = Picture(window, kRows), status = Picture(window, kStatusLine);
  // Between the first page's second and third rows.
  std::ofstream(folder_.file("one.csv")) << "LNAME,FNAME\nName11a,Zelda\n";
  Kvd({"import", folder_.file("Data.kvd"), folder_.file("one.csv")});
  EXPECT_FALSE(ChangedPicture(window, kRows, rows) == rows) << "the added record did not appear";
  EXPECT_FALSE(ChangedPicture(window, kStatusLine, status) == status) << "the count did not follow";
  PressKey(window, "Escape");
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(DesktopTest, TheWindowsSizeIsKeptForTheNextRunAndResetLayoutForgetsIt) {
  GenerateDataFile(300);
  keepDesignedSize_ = false;  // the first run opens at its own size
  // The window's size as it opened, after `growX` and `growY` pixels more.
  const auto sizeOfARun = [this](std::vector<std::string> options, int growX, int growY) {
    const std::string window = StartBrowsing(std::move(options));
    const std::optional<WindowGeometry> opened = window.empty() ? std::nullopt : GeometryOf(display_.name(), window);
    if (opened && (growX != 0 || growY != 0)) {
      const int width = opened->width + growX, height = opened->height + growY;
      EXPECT_TRUE(RunTool({"xdotool", "windowsize", "--sync", window, std::to_string(width), std::to_string(height)},
                          display_.name()));
      Settled(window);
    }
    if (!window.empty()) PressKey(window, "Escape");
    EXPECT_EQ(ExitCode(), 0);
    return opened.value_or(WindowGeometry{});
  };
  // It opens centred and as wide as its columns need: narrower by 100, it stays on the screen.
  const WindowGeometry opened = sizeOfARun({}, -100, 120);
  const WindowGeometry kept = sizeOfARun({}, 0, 0);
  const WindowGeometry reset = sizeOfARun({"--reset-layout"}, 0, 0);
  EXPECT_NEAR(kept.width, opened.width - 100, 2) << "the size of the last run did not come back";
  EXPECT_NEAR(kept.height, opened.height + 120, 2);
  EXPECT_EQ(reset.width, opened.width);
  EXPECT_EQ(reset.height, opened.height);
  EXPECT_TRUE(fs::exists(KeptSettings()));
  EXPECT_FALSE(fs::exists(folder_.path() / "quillet.ini"));
}

}  // namespace
}  // namespace quillet::e2e
