// One step of the browse list reads about one page, wherever in a large file it lands:
// the records read through the view are counted on a file of a million records.
#include "tests/browse/browse_fixture.h"

namespace quillet::testing {
namespace {

// A million records; under the sanitizers, whose instrumentation makes writing the file
// itself slow, a hundred thousand: the reads counted do not depend on the size either way.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRecords = 100000;
#else
constexpr int kRecords = 1000000;
#endif

class LargeFileTest : public BrowseTest {
 protected:
  // The file is written once for the whole suite.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    WriteDataFile(folder_->file("Large.kvd"), NumberedPeople(kRecords));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    BrowseTest::SetUp();
    data_ = std::make_unique<OpenDataFile>(folder_->file("Large.kvd"), errors_);
    SetUpBrowse(Thumb(kRecords));
  }

  // Runs `step` and answers the records it read through the view.
  int ReadsOf(const std::function<void()>& step) {
    browse_.reads = 0;
    step();
    EXPECT_LE(listQueue_.records(), kPage);
    return browse_.reads;
  }

  static TempFolder* folder_;
};
TempFolder* LargeFileTest::folder_ = nullptr;

// At most a page, plus the record of the row the read continues from.
constexpr int kPageReads = kPage + 1;

TEST_F(LargeFileTest, EveryStepReadsAboutOnePageWhereverItLands) {
  EXPECT_LE(ReadsOf([&] { browse_.ReapplySort(false); }), kPageReads);
  EXPECT_EQ(Rows(), Names(1, 10));

  for (int percent : {1, 37, 50, 99}) {
    EXPECT_LE(ReadsOf([&] {
                qor::SetPropV(qor::prop::ThumbPosition, kList, percent);
                browse_.FollowThumbDrag();
              }),
              kPageReads)
        << percent;
    EXPECT_EQ(Selected(), percent == 1 ? Name(1) : Name(percent * kRecords / 100)) << percent;
  }

  Choose(10);
  EXPECT_LE(ReadsOf([&] { browse_.ScrollByEvent(qor::event::ScrollDown); }), 2);
  EXPECT_EQ(Selected(), Name(99 * kRecords / 100 + 10));
  EXPECT_LE(ReadsOf([&] { browse_.ScrollByEvent(qor::event::PageDown); }), kPageReads);
  EXPECT_LE(ReadsOf([&] { browse_.ScrollByEvent(qor::event::ScrollBottom); }), kPageReads);
  EXPECT_EQ(Rows(), Names(kRecords - 9, kRecords));
  EXPECT_LE(ReadsOf([&] { browse_.ScrollByEvent(qor::event::PageUp); }), kPageReads);
  EXPECT_EQ(Rows(), Names(kRecords - 19, kRecords - 10));
  EXPECT_LE(ReadsOf([&] { browse_.ScrollByEvent(qor::event::ScrollTop); }), kPageReads);
  EXPECT_EQ(Rows(), Names(1, 10));

  Choose(5);
  EXPECT_LE(ReadsOf([&] { browse_.RefillPage(RefillMode::AroundSelection); }), kPageReads);
  EXPECT_TRUE(backend_->messageBoxes().empty());
}

}  // namespace
}  // namespace quillet::testing
