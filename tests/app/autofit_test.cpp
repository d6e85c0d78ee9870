// Column autofit on the real widgets: a divider double-click fits that column (its text
// plus the margin the list keeps before the divider), "Autofit all" fits columns 1 to 9
// (column 5 by its long header), an empty list fits each column to its header, and a
// double click without a column-resize event just before it fits nothing.
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/ui/list_format.h"
#include "platform/ui/properties.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace quillet::testing {
namespace {

using namespace std::chrono_literals;
constexpr int kColumns = 9;
constexpr int kHeaderMargin = 4;

class AutofitTest : public ProgramTest {
 public:
  const qor::ListColumn& Format(int column) const {
    static const std::vector<qor::ListColumn> columns =
        qor::ParseListFormat(BrowseWindowResource().controls.front().format);
    return columns.at(static_cast<std::size_t>(column - 1));
  }
  // The width of a text (UTF-8, as the model holds it) in the list's font, window units.
  int TextWidth(const QString& text) {
    const qor::FontSpec& font = BrowseWindowResource().font;
    return backend().textWidth(font, BrowseWindowResource().controls.front().font,
                               qor::Utf8ToCp1252(text.toStdString()));
  }
  // What fitting `column` must give: its header with its indent and a margin of 4, or
  // its widest shown cell (CellsFit), whichever is wider.
  int HeaderFit(int column) {
    const QAbstractItemModel* model = List()->model();
    return TextWidth(model->headerData(column - 1, Qt::Horizontal, Qt::DisplayRole).toString()) +
           Format(column).headerIndent + kHeaderMargin;
  }
  // The margin the list keeps between a cell's text and the column's far edge.
  int CellMargin() { return backend().listChrome(BrowseWindowResource().font).cellMargin; }
  // Its widest shown cell with its indent and the cell margin.
  int CellsFit(int column) {
    const QAbstractItemModel* model = List()->model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row)
      widest = std::max(widest, TextWidth(model->data(model->index(row, column - 1)).toString()) +
                                    Format(column).indent + CellMargin());
    return widest;
  }
  int Width(int column) const {
    return static_cast<int>(qor::GetPropV(qor::prop::ColumnWidth, browse_window::List, column, BrowseWindow()));
  }
  std::vector<int> Widths() const {
    std::vector<int> widths;
    for (int column = 1; column <= kColumns; ++column) widths.push_back(Width(column));
    return widths;
  }
  int SectionPixels(int column) const { return List()->header()->sectionSize(column - 1); }
  int Pixels(int units) const { return backend().window(BrowseWindow())->units().toPixelsX(units); }

  void WaitForRows(int rows) {
    Then("the rows are shown", [this, rows] { return List() != nullptr && List()->model()->rowCount() >= rows; });
  }
  // Clicks "Autofit all" once `noteExpected` has filled `expected`, and waits until the
  // widths of columns 1 to 9 are `expected`, keeping them in `widths`.
  void AutofitAll(std::function<void()> noteExpected, const std::vector<int>& expected, std::vector<int>& widths) {
    Do("Autofit all", [this, noteExpected = std::move(noteExpected)] {
      noteExpected();
      ClickCentre(browse_window::AutofitAll);
    });
    Then("every column fitted", [this, &expected, &widths] {
      widths = Widths();
      return widths == expected;
    });
  }
};

TEST_F(AutofitTest, DoubleClickingADividerFitsThatColumnToItsWidestShownText) {
  MakeDataFile(300);
  struct Fit {
    int column;
    int expected = 0, width = 0, section = 0, sectionExpected = 0;
    std::vector<int> others, othersBefore;
  };
  // A text column, the long-header column and the date column (fitted on its dates).
  std::vector<Fit> fits = {{2}, {5}, {9}};
  WaitForRows(5);
  for (Fit& fit : fits) {
    Do("double-click divider " + std::to_string(fit.column), [this, &fit] {
      fit.expected = std::max(HeaderFit(fit.column), CellsFit(fit.column));
      fit.othersBefore = Widths();
      DoubleClick(List()->header()->viewport(), Divider(fit.column));
    });
    Then("column " + std::to_string(fit.column) + " fitted", [this, &fit] {
      if (Width(fit.column) == fit.othersBefore[static_cast<std::size_t>(fit.column - 1)]) return false;
      fit.width = Width(fit.column);
      fit.others = Widths();
      fit.section = SectionPixels(fit.column);
      fit.sectionExpected = Pixels(fit.width);
      return true;
    });
  }
  CloseWithButton();
  RunProgram();

  EXPECT_GT(CellMargin(), 0) << "a fitted cell's text would touch its divider";
  for (const Fit& fit : fits) {
    SCOPED_TRACE("column " + std::to_string(fit.column));
    EXPECT_EQ(fit.width, fit.expected);
    EXPECT_EQ(fit.section, fit.sectionExpected) << "the header does not show the fitted width";
    std::vector<int> unchanged = fit.othersBefore;
    unchanged[static_cast<std::size_t>(fit.column - 1)] = fit.width;
    EXPECT_EQ(fit.others, unchanged) << "another column changed";
  }
}

TEST_F(AutofitTest, AutofitAllFitsColumnsOneToNineAndColumnFiveByItsHeader) {
  MakeDataFile(300);
  std::vector<int> expected, headerFits, cellFits, widths;
  WaitForRows(5);
  AutofitAll(
      [&] {
        for (int column = 1; column <= kColumns; ++column) {
          headerFits.push_back(HeaderFit(column));
          cellFits.push_back(CellsFit(column));
          expected.push_back(std::max(headerFits.back(), cellFits.back()));
        }
      },
      expected, widths);
  CloseWithButton();
  RunProgram();

  EXPECT_EQ(widths, expected);
  ASSERT_EQ(headerFits.size(), 9u);
  EXPECT_GT(headerFits[4], cellFits[4]) << "the state column's header is its widest text";
  EXPECT_EQ(widths[4], headerFits[4]);
}

TEST_F(AutofitTest, AutofitAllKeepsTheSelectedRecord) {
  MakeDataFile(300);
  OpenAtItsOwnSize();
  Person selected;
  int row = 0;
  std::vector<int> expected, widths;
  WaitForRows(5);
  Do("Ctrl+End", [this] { PressKey(List()->table(), Qt::Key_End, {}, Qt::ControlModifier); });
  Then("the last record is selected", [&] {
    const std::vector<Person> rows = ShownRows();
    return !rows.empty() && rows.back() == byLastName.back() && ShownSelection() == static_cast<int>(rows.size());
  });
  AutofitAll(
      [&] {
        row = ShownSelection();
        selected = ShownRows()[static_cast<std::size_t>(row - 1)];
        for (int column = 1; column <= kColumns; ++column)
          expected.push_back(std::max(HeaderFit(column), CellsFit(column)));
      },
      expected, widths);
  Then("the list has settled", [&] { return !ShownRows().empty() && ShownSelection() > 0; });
  Do("look", [&] {
    EXPECT_EQ(ShownRows()[static_cast<std::size_t>(ShownSelection() - 1)], selected) << "another record is selected";
    EXPECT_NE(StatusText().find(selected.lastName + ", " + selected.firstName), std::string::npos) << StatusText();
  });
  CloseWithButton();
  RunProgram();
}

TEST_F(AutofitTest, WithAnEmptyListEveryColumnIsItsHeaderWithItsIndentAndFour) {
  MakeDataFile(0);
  std::vector<int> expected, widths;
  Then("the list is shown", [&] { return List() != nullptr; });
  AutofitAll(
      [&] {
        for (int column = 1; column <= kColumns; ++column) expected.push_back(HeaderFit(column));
      },
      expected, widths);
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(widths, expected);
}

TEST_F(AutofitTest, ADoubleClickLongAfterTheLastColumnResizeFitsNothing) {
  MakeDataFile(300);
  std::vector<int> before, after;
  std::vector<Person> firstRows;
  WaitForRows(5);
  Do("drag divider 3", [&] {
    const QPoint divider = Divider(3);
    Drag(List()->header()->viewport(), divider, divider + QPoint(20, 0));
  });
  Then("column 3 resized", [&] { return Width(3) != 80; });
  Do("wait", [&] {
    std::this_thread::sleep_for(600ms);
    before = Widths();
    firstRows = ShownRows();
    const QRect cell = List()->cellRect(2, 2);
    DoubleClick(List()->table()->viewport(), List()->table()->viewport()->mapFrom(List(), cell.center()));
    PressKey(List()->table(), Qt::Key_PageDown);
  });
  Then("the page moved on", [&] { return ShownRows() != firstRows; });
  Do("look", [&] { after = Widths(); });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace quillet::testing
