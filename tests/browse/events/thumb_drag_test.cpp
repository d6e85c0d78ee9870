// Dragging the scroll thumb of a browse list over a large data file: the page is rebuilt
// at the record nearest the value the position stands for, reading about one page.
#include <algorithm>

#include "browse_fixture.h"
#include "platform/core/collation.h"

namespace quillet::testing {
namespace {

// The records of the large file. What is tested (the drag lands at the nearest record and
// reads about one page) does not depend on the file's size, so a file that is quick to
// write serves; timing the drag on files of millions of records is for the benchmarks.
constexpr int kLargeFile = 100000;

// Last names of six letters, spread over the alphabet by a fixed pseudo-random sequence.
std::vector<std::string> SpreadNames(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  std::uint32_t state = 12345;
  for (int i = 0; i < count; ++i) {
    std::string name(6, ' ');
    for (std::size_t k = 0; k < name.size(); ++k) {
      state = state * 1664525u + 1013904223u;
      name[k] = static_cast<char>((k == 0 ? 'A' : 'a') + (state >> 16) % 26);
    }
    names.push_back(std::move(name));
  }
  return names;
}

TEST_F(BrowseEventsTest, ThumbDragLandsAtTheNearestRecordReadingAboutOnePage) {
  options.thumbMode = ThumbLookup::Computed;
  const std::vector<std::string> names = SpreadNames(kLargeFile);
  std::vector<std::string> keys;  // the key's order: upper case
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(qor::SortFold(name));
  std::sort(keys.begin(), keys.end());
  Open(names);

  struct Landing {
    int position;
    std::string value;
    std::string selected;
    int reads;
    int rows;
    std::int64_t thumb;
  };
  std::vector<Landing> landings;
  for (int position : {2, 25, 50, 73, 99}) {
    Check([this] { browse_->reads = 0; });
    backend_->dragThumb(kList, position);
    Check([this, position, &landings] {
      landings.push_back({position, thumb.ValueAt(static_cast<std::uint8_t>(position)), qor::SortFold(SelectedName()),
                          browse_->reads, listQueue_.records(), ListProperty(qor::prop::ThumbPosition)});
    });
  }
  CloseWindow();
  Run();

  ASSERT_EQ(landings.size(), 5u);
  for (const Landing& landing : landings) {
    SCOPED_TRACE(landing.position);
    const std::string wanted = qor::SortFold(qor::TrimRight(landing.value));
    const auto nearest = std::lower_bound(keys.begin(), keys.end(), wanted);
    ASSERT_NE(nearest, keys.end());
    EXPECT_EQ(landing.selected, *nearest);
    EXPECT_EQ(landing.rows, kPageRows);
    EXPECT_LE(landing.reads, kPageRows + 2);
    // The thumb then stands where the record landed: at the position dragged to, or
    // after it when no record lies in that position's range.
    EXPECT_GE(landing.thumb, landing.position);
  }
}

}  // namespace
}  // namespace quillet::testing
