// A list's rows are formatted and sent to the backend again only when something they are
// made from changed: its queue's rows, its columns' pictures or its selection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/platform/ui/browse_rows.h"

namespace qor::testing {
namespace {

namespace bw = quillet::browse_window;

// The headless backend, counting the rows it was sent.
class RowCountingBackend : public HeadlessBackend {
 public:
  void listRowsChanged(WindowId window, ControlId list, const ListRows& rows) override {
    ++rowsSent;
    HeadlessBackend::listRowsChanged(window, list, rows);
  }
  int rowsSent = 0;
};

class ListRowsReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<RowCountingBackend>();
    backend = owned.get();
    UseBackend(std::move(owned));
    quillet::RegisterWindowResources();
    rows.add("Adams", "Boston", 'M', 72687);
    rows.add("Baker", "Cork", 'F', 0);
    ASSERT_TRUE(pwopen(window, quillet::kBrowseWindow, "QUICKWINDOW", {&rows.queue}));
    OPENwindow(window);
    DISPLAY();
  }
  void TearDown() override {
    ResetWindowServices();
    UseBackend(nullptr);
  }

  // Presents what changed; answers how many times rows were sent meanwhile.
  int RowsSentByDisplay() {
    const int before = backend->rowsSent;
    DISPLAY();
    return backend->rowsSent - before;
  }
  ListRows Shown() const { return backend->presentedRows(window.number, bw::List); }
  std::string ShownName(int row) const { return Shown().cells.at(static_cast<std::size_t>(row - 1)).at(0); }

  RowCountingBackend* backend = nullptr;
  BrowseRows rows;
  Window window;
};

TEST_F(ListRowsReuseTest, RowsAreNotFormattedAgainWhileNothingTheyAreMadeOfChanged) {
  ASSERT_EQ(Shown().cells.size(), 2u);
  EXPECT_EQ(RowsSentByDisplay(), 0);
  // A row written behind the queue's back is seen only by formatting the rows again: it
  // stays unseen while the queue reports no change.
  auto* first = static_cast<BrowseRow*>(const_cast<void*>(rows.queue.row(1)));
  StoreFixed(first->LNAME, sizeof first->LNAME, "Hidden");
  EXPECT_EQ(RowsSentByDisplay(), 0);
  EXPECT_EQ(ShownName(1).substr(0, 5), "Adams");
  // Reading the queue changes nothing either.
  GETqueueptr(rows.queue, 2);
  EXPECT_EQ(RowsSentByDisplay(), 0);
  EXPECT_EQ(ShownName(1).substr(0, 5), "Adams");
}

TEST_F(ListRowsReuseTest, EachChangeOfWhatTheRowsAreMadeOfIsSentOnce) {
  struct Change {
    const char* name;
    std::function<void(BrowseRows&)> make;
    int sent;  // rows sent by the next presentation
    std::function<void(const ListRows&)> check;
  };
  const Change changes[] = {
      {"a row added", [](BrowseRows& r) { r.add("Clark", "Derry", 'M', 4); }, 1,
       [](const ListRows& shown) { EXPECT_EQ(shown.cells.size(), 3u); }},
      {"a row written",
       [](BrowseRows& r) {
         GETqueueptr(r.queue, 1);
         StoreFixed(r.buffer.LNAME, sizeof r.buffer.LNAME, "Abbot");
         PUTqueue(r.queue);
       },
       1, [](const ListRows& shown) { EXPECT_EQ(shown.cells[0][0].substr(0, 6), "Abbot "); }},
      {"a row written as it was: formatted and compared, not sent",
       [](BrowseRows& r) {
         GETqueueptr(r.queue, 1);
         PUTqueue(r.queue);
       },
       0, [](const ListRows& shown) { EXPECT_EQ(shown.cells[0][0].substr(0, 6), "Abbot "); }},
      {"the rows sorted into another order", [](BrowseRows& r) { SORTqueuekey(r.queue, {-1}); }, 1,
       [](const ListRows& shown) { EXPECT_EQ(shown.cells[0][0].substr(0, 5), "Clark"); }},
      {"a row deleted",
       [](BrowseRows& r) {
         GETqueueptr(r.queue, 1);
         DELETEqueue(r.queue);
       },
       1, [](const ListRows& shown) { EXPECT_EQ(shown.cells.size(), 2u); }},
      {"a column's picture", [](BrowseRows&) { SetPropS(prop::ColumnPicture, bw::List, "@s3", 1); }, 1,
       [](const ListRows& shown) { EXPECT_EQ(shown.cells[0][0], "Bak"); }},
      {"the selection", [](BrowseRows&) { SetPropV(prop::Selection, bw::List, 2); }, 1,
       [](const ListRows& shown) { EXPECT_EQ(shown.selection, 2); }},
      {"the rows freed", [](BrowseRows& r) { FREEqueue(r.queue); }, 1,
       [](const ListRows& shown) { EXPECT_TRUE(shown.cells.empty()); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.make(rows);
    EXPECT_EQ(RowsSentByDisplay(), change.sent);
    change.check(Shown());
    EXPECT_EQ(Shown(), DescribeListRows(window.number, bw::List));
    EXPECT_EQ(RowsSentByDisplay(), 0);  // and then nothing more
  }
}

}  // namespace
}  // namespace qor::testing
