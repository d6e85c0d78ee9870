// The record buffer kept on the selected row: after a new selection, re-read (and
// watched) before an update, and positioned by an accepted locator entry.
#include "browse/locator_base.h"
#include "browse_fixture.h"

namespace quillet::testing {
namespace {

class RecordBufferTest : public BrowseEventsTest {};

TEST_F(RecordBufferTest, NewSelectionCopiesTheRowIntoTheRecord) {
  Open({"Adams", "Baker", "Brown"});
  std::vector<std::string> seen;
  for (int row : {3, 1, 2}) {
    backend_->clickRow(kList, row);
    Check([&] { seen.push_back(RecordName() + "/" + std::to_string(browse_->LASTCHOICE)); });
  }
  CloseWindow();
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"Brown/3", "Adams/1", "Baker/2"}));
}

TEST_F(RecordBufferTest, RereadRecordIsWatchedForChangesByOtherStations) {
  Open({"Adams", "Baker", "Brown"});
  int putError = -1;
  std::string reread;
  backend_->clickRow(kList, 2);
  Check([&] {
    qor::StoreFixed(record_.LNAME, sizeof record_.LNAME, "Scribble");
    browse_->RereadSelectedRecord();
    reread = RecordName();
    // Another station changes the record meanwhile.
    {
      OtherStation station(file_->name());
      ASSERT_TRUE(station.Rename("Baker", "Changed")) << qor::FILEERRORMSG();
    }
    // This station's write of the re-read record is refused.
    qor::FILE_PUTf(*file_);
    putError = qor::ERRCODE();
    qor::ClearError();
  });
  CloseWindow();
  Run();
  EXPECT_EQ(reread, "Baker");
  EXPECT_EQ(putError, 89);
}

// A locator whose entry control starts a search when accepted.
class EntryLocator : public LocatorBase {
 public:
  void Teardown() override {}
  void Rewind() override { ++rewinds; }
  void SyncToRow() override {}
  void ArmLocatorKeys(qor::ControlId) override {}
  bool EntryAccepted() override { return true; }
  bool OnKey() override { return false; }
  void RefreshDisplay() override {}
  void EnableEntry(bool) override {}
  qor::ControlId EntryControl() const override { return kEntry; }
  int rewinds = 0;
};

TEST_F(RecordBufferTest, AcceptedLocatorEntryRepositionsAtTheRecordBuffersValue) {
  EntryLocator entry;
  configure = [&](EventsBrowse& list) { list.SetSortLocator(&entry); };
  Open({"Adams", "Baker", "Brown", "Dixon"});
  std::string selected;
  qor::ControlId focus = 0;
  Check([&] { qor::StoreFixed(record_.LNAME, sizeof record_.LNAME, "br"); });
  backend_->pressButton(kOther);  // another control accepted: no search
  Check([&] { selected = SelectedName(); });
  backend_->acceptEntry(kEntry);
  Check([&] {
    selected += "," + SelectedName();
    focus = qor::FOCUS();
  });
  CloseWindow();
  Run();
  EXPECT_EQ(selected, "Adams,Brown");
  EXPECT_EQ(focus, kList);
  EXPECT_EQ(entry.rewinds, 1);
}

}  // namespace
}  // namespace quillet::testing
