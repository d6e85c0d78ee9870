// The browse list on the headless backend over a real data file: a shown window with a
// list box of ten visible rows bound to a list queue, a window controller the browse
// list registers with, and doubles of the locator and the thumb.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "browse/browse_list.h"
#include "browse/cell_editor.h"
#include "browse/locator_base.h"
#include "browse/thumb_base.h"
#include "platform/core/queue.h"
#include "platform/storage/file_services.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "tests/views/data_fixture.h"
#include "windows/window_controller.h"

namespace quillet::testing {

// The list queue's record: two text columns, a date column, a mark and the view position.
struct ListRow {
  char LNAME[20];
  char FNAME[20];
  qor::Date LA_DATE;
  std::uint8_t MARK;
  char VIEWPOSITION[1024];
};

inline const qor::RecordLayout& ListRowLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<ListRow>()
                                              .add("LNAME", &ListRow::LNAME)
                                              .add("FNAME", &ListRow::FNAME)
                                              .add("LA_DATE", &ListRow::LA_DATE)
                                              .add("MARK", &ListRow::MARK)
                                              .add("VIEWPOSITION", &ListRow::VIEWPOSITION);
  return layout;
}

inline constexpr const char* kBrowseResource = "BrowseTestWindow";
inline constexpr qor::ControlId kList = 1, kChange = 2, kDelete = 3, kSelect = 4;
inline constexpr int kPage = 10;  // visible rows of the list box

// Registered once; the registry keeps a reference, so the resource lives as long as the
// program.
inline void RegisterBrowseWindow() {
  static qor::WindowResource window;
  if (!window.name.empty()) return;
  window.name = kBrowseResource;
  window.title = "Browse Test";
  window.rect = {qor::kUnchanged, qor::kUnchanged, 300, 200};
  window.resizable = true;
  qor::ControlResource list{kList, qor::ctl::List, {4, 4, 240, 10 + kPage * 10}};
  list.format = "80L(2)|M~LName~@s20@80L(2)|M~FName~@s20@64R(2)|M~Date~C(0)@d02b@";
  list.vscroll = true;
  window.controls = {list,
                     {kChange, qor::ctl::Button, {4, 170, 40, 14}, "Change"},
                     {kDelete, qor::ctl::Button, {50, 170, 40, 14}, "Delete"},
                     {kSelect, qor::ctl::Button, {96, 170, 40, 14}, "Select"}};
  qor::RegisterWindowResource(window);
}

// What the doubles were asked, in order.
using Calls = std::vector<std::string>;

class RecordingLocator : public LocatorBase {
 public:
  explicit RecordingLocator(Calls& calls) : calls_(calls) {}
  void Teardown() override { calls_.push_back("locator.Teardown"); }
  void Rewind() override { calls_.push_back("locator.Rewind"); }
  void SyncToRow() override { calls_.push_back("locator.SyncToRow"); }
  void ArmLocatorKeys(qor::ControlId) override { calls_.push_back("locator.ArmLocatorKeys"); }
  bool EntryAccepted() override { return false; }
  bool OnKey() override { return false; }
  void RefreshDisplay() override { calls_.push_back("locator.RefreshDisplay"); }
  void EnableEntry(bool enable) override { calls_.push_back(enable ? "locator.Enable" : "locator.Disable"); }

 private:
  Calls& calls_;
};

// A thumb over NumberedPeople(count): position p stands for the record p% into the file.
class NumberedThumb : public ThumbBase {
 public:
  explicit NumberedThumb(int count, Calls* calls = nullptr) : count_(count), calls_(calls) {}
  std::uint8_t PercentFor(const qor::FieldRef& value) override {
    const std::string text = value.text();
    const int number = text.size() > 4 ? std::atoi(text.c_str() + 4) : 0;
    return static_cast<std::uint8_t>(std::clamp(number * 100 / count_, 1, 100));
  }
  std::string ValueAt(std::uint8_t position) override {
    char value[16];
    std::snprintf(value, sizeof value, "Name%07d", std::max(1, position * count_ / 100));
    return value;
  }
  void Teardown() override {
    if (calls_) calls_->push_back("thumb.Teardown");
  }
  void SetBounds(const qor::FieldRef& low, const qor::FieldRef& high) override {
    if (calls_) calls_->push_back("thumb.SetBounds(" + Trimmed(low) + "," + Trimmed(high) + ")");
  }
  bool NeedsBounds() override { return needsBounds; }
  bool needsBounds = false;

 private:
  static std::string Trimmed(const qor::FieldRef& field) { return std::string(qor::TrimRight(field.text())); }
  int count_;
  Calls* calls_;
};

// The browse list of the tests: it counts the records read through the view. Editing in
// place is not part of these tests.
class TestBrowse : public BrowseList {
 public:
  RecordVerdict CheckRecord() override {
    ++reads;
    return BrowseList::CheckRecord();
  }

  int reads = 0;  // records read through the view
};

// A cell editor that notes its destruction.
class NotingEditor : public CellEditor {
 public:
  explicit NotingEditor(bool& destroyed) : destroyed_(destroyed) {}
  ~NotingEditor() override { destroyed_ = true; }
  void MakeControl() override {}
  void Setup(std::int32_t, qor::ControlId, qor::FieldRef) override {}
  void Teardown() override {}
  void ArmEditKeys() override {}
  CellKeyAction ClassifyEvent(int) override { return CellKeyAction::Stay; }

 private:
  bool& destroyed_;
};

// A window controller that counts its refreshes.
class CountingController : public WindowController {
 public:
  void Refresh(std::uint8_t force) override {
    ++refreshes;
    WindowController::Refresh(force);
  }
  int refreshes = 0;
};

class BrowseTest : public DataFileTest {
 protected:
  BrowseTest() : DataFileTest({.stall = std::chrono::milliseconds(3000), .windows = RegisterBrowseWindow}) {}

  void TearDown() override {
    if (started_) {
      controller_.Teardown();  // tears the browse list down
      browse_.CloseView();
      qor::freewindow(window_);
    }
    qor::testing::EndHeadlessSession();
    DataFileTest::TearDown();
  }

  // Opens a data file of `people`, shows the window and sets the browse list up with one
  // sort order by last name (with `thumb`, when given) and the columns LNAME, FNAME and
  // LA_DATE (`cityKey`: the file has the second key, DAT:BY_CITY). Nothing is read yet.
  void Start(const std::vector<Person>& people, ThumbBase* thumb = nullptr, bool cityKey = false) {
    Open(people, cityKey);
    SetUpBrowse(thumb);
  }
  // Start's part after the data file is open (data_): the window and the browse list.
  void SetUpBrowse(ThumbBase* thumb) {
    controller_.Setup();
    ASSERT_TRUE(qor::pwopen(window_, kBrowseResource, kBrowseResource, {&listQueue_}));
    qor::OPENwindow(window_);
    controller_.OPENED = 1;
    browse_.Setup(kList, sizeof row_.VIEWPOSITION, row_.VIEWPOSITION, controller_, data_->relations, listQueue_,
                  *data_->view);
    browse_.DefineSortOrder(thumb, &data_->byName());
    browse_.BindColumn(data_->record.LNAME, row_.LNAME);
    browse_.BindColumn(data_->record.FNAME, row_.FNAME);
    browse_.BindLongColumn(qor::WHAT(*data_->file, 9), qor::FieldRef::Of(row_.LA_DATE));
    started_ = true;
  }
  // Start, then the first load as the window's first reset does it.
  void StartLoaded(const std::vector<Person>& people, ThumbBase* thumb = nullptr) {
    Start(people, thumb);
    browse_.ReapplySort(false);
  }

  // The last names of the rows, in order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> names;
    for (int n = 1; n <= listQueue_.records(); ++n) {
      const auto* row = static_cast<const ListRow*>(listQueue_.row(n));
      names.push_back(Trimmed(row->LNAME, sizeof row->LNAME));
    }
    return names;
  }
  // The last name on the selected row ("" when none).
  std::string Selected() const {
    const auto* row = static_cast<const ListRow*>(listQueue_.row(browse_.CURRENTCHOICE));
    return row != nullptr ? Trimmed(row->LNAME, sizeof row->LNAME) : std::string();
  }
  // Names(first..last) of NumberedPeople.
  static std::vector<std::string> Names(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Name%07d", i);
      names.push_back(name);
    }
    return names;
  }
  static std::string Name(int i) { return Names(i, i).front(); }

  // One scroll event and the page and selected row it leaves.
  struct ScrollStep {
    int event;
    std::vector<std::string> rows;
    int selected;
  };
  // Scrolls by each step's event in turn, checking the rows and CURRENTCHOICE after each.
  void ExpectScrolls(const std::vector<ScrollStep>& steps) {
    for (const ScrollStep& step : steps) {
      browse_.ScrollByEvent(step.event);
      EXPECT_EQ(Rows(), step.rows) << "event " << step.event;
      EXPECT_EQ(browse_.CURRENTCHOICE, step.selected) << "event " << step.event;
    }
  }

  // Copies the selected row into the record buffer, as the new-selection event that
  // every move posts does it.
  void Follow() { browse_.CopyRowToRecord(); }
  // Selects row `row` as the person's click does.
  void Choose(int row) {
    browse_.CURRENTCHOICE = row;
    Follow();
  }

  // Positions the view at the record named `last` and selects it on row `row` by a
  // refill from the view's position.
  void RefillAt(const std::string& last, int row) {
    qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, last);
    browse_.Reposition(1);
    browse_.CURRENTCHOICE = row;
    browse_.RefillPage(RefillMode::FromViewPosition);
  }

  // A thumb over NumberedPeople(count) that lives as long as the window procedure's
  // parts do (until after the browse list's Teardown).
  NumberedThumb* Thumb(int count) { return &thumbs_.emplace_back(count, &calls_); }

  Calls calls_;  // what the locator and thumb doubles were asked
  std::list<NumberedThumb> thumbs_;
  RecordingLocator locator_{calls_};
  ListRow row_{};
  qor::Queue listQueue_{ListRowLayout(), &row_};
  qor::Window window_;
  CountingController controller_;
  TestBrowse browse_;
  bool started_ = false;
};

}  // namespace quillet::testing
