// Where a drag of the scroll thumb lands in files of last names like the generated ones:
// names with apostrophes, blanks and hyphens, accented letters inside names, and a few
// names that begin with an accented capital, which the key (ignoring case, in the order
// of the Windows-1252 codes) puts after every name beginning with Z. The browse list and
// the string thumb are the real ones, set up as the browse window sets them up (computed
// samples, letters only).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "browse_fixture.h"
#include "platform/core/collation.h"
#include "tests/browse/events/thumb_test_support.h"

namespace quillet::testing {
namespace {

// `count` names of `prefix` followed by random lower-case letters, the first of them
// between `from` and `to`: spread evenly over that range of the key.
void AddSpreadNames(std::vector<std::string>& names, int count, std::string_view prefix, char from, char to,
                    std::uint32_t seed) {
  std::uint32_t state = seed;
  const auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(range));
  };
  for (int i = 0; i < count; ++i) {
    std::string name(prefix);
    name += static_cast<char>(from + next(to - from + 1));
    for (int k = 0; k < 5; ++k) name += static_cast<char>('a' + next(26));
    names.push_back(std::move(name));
  }
}

struct LandingCase {
  const char* what;
  std::vector<std::string> names;
  char middleFrom, middleTo;  // the initial, after the prefix, that the middle lands on
  std::size_t prefixLength;   // characters all names share
};

// Names over A..Z, with the tail of accented initials that generated files end with.
LandingCase AlphabetWithAccentedTail() {
  LandingCase c{"A..Z ending with accented initials", {}, 'L', 'O', 0};
  AddSpreadNames(c.names, 2000, "", 'A', 'Z', 12345);
  for (const char* name : {"D'Amour", "De la Cruz", "O'Brien", "Van Dyke", "St. John", "Smith-Jones", "Müller", "Weiß",
                           "Lévesque-Tremblay", "Adams", "Zimmermann"}) {
    c.names.push_back(Name(name));
  }
  for (const char* name : {"Álvarez", "Álvarez", "Álvarez", "Álvarez", "Ávila", "Ávila", "Åberg", "Åström", "Étienne",
                           "Ó Súilleabháin", "Öberg", "Öberg", "Öberg"}) {
    c.names.push_back(Name(name));
  }
  return c;
}

// Names that all begin with D, the first of them with an apostrophe after the D.
LandingCase NamesOfOneInitial() {
  LandingCase c{"D'Amour..Du", {}, 'J', 'M', 1};
  AddSpreadNames(c.names, 1500, "D", 'a', 'u', 777);
  for (const char* name : {"D'Amour", "D'Angelo", "Da Silva", "De la Cruz", "Del Río", "De León", "Du Pont"}) {
    c.names.push_back(Name(name));
  }
  return c;
}

class ThumbLandingTest : public BrowseEventsTest, public ::testing::WithParamInterface<LandingCase (*)()> {};

TEST_P(ThumbLandingTest, DragLandsWhereThePositionStandsForAndInOrder) {
  const LandingCase c = GetParam()();
  SCOPED_TRACE(c.what);
  options.thumbMode = ThumbLookup::Computed;
  thumbFlags = thumb_option::Letters;  // as the browse window sets its thumb up
  std::vector<std::string> keys;       // the key's order: upper case, by character code
  for (const std::string& name : c.names) keys.push_back(qor::SortFold(name));
  std::sort(keys.begin(), keys.end());
  Open(c.names);

  struct Landing {
    int position;
    std::string value;  // what the position stands for
    std::string name;   // the selected record's last name, upper case
    std::int64_t thumb;
  };
  const std::vector<int> positions = {5, 15, 25, 35, 50, 65, 75, 85, 95};
  std::vector<Landing> landings;
  for (int position : positions) {
    backend_->dragThumb(kList, position);
    Check([this, position, &landings] {
      landings.push_back({position, thumb.ValueAt(static_cast<std::uint8_t>(position)), qor::SortFold(SelectedName()),
                          ListProperty(qor::prop::ThumbPosition)});
    });
  }
  CloseWindow();
  Run();

  ASSERT_EQ(landings.size(), positions.size());
  const double count = static_cast<double>(keys.size());
  for (std::size_t i = 0; i < landings.size(); ++i) {
    const Landing& landing = landings[i];
    SCOPED_TRACE(::testing::Message() << "position " << landing.position << " value \""
                                      << qor::Cp1252ToUtf8(landing.value) << "\" landed on \""
                                      << qor::Cp1252ToUtf8(landing.name) << "\"");
    // Where the samples say: the first record at or after the value.
    const auto nearest = std::lower_bound(keys.begin(), keys.end(), qor::SortFold(qor::TrimRight(landing.value)));
    ASSERT_NE(nearest, keys.end());
    EXPECT_EQ(landing.name, *nearest);
    // The names are spread evenly, so a position lands about as far into the file.
    const double rank = static_cast<double>(nearest - keys.begin()) / count;
    EXPECT_NEAR(rank, landing.position / 100.0, 0.06);
    // And the thumb then stands where it was dropped.
    EXPECT_NEAR(static_cast<double>(landing.thumb), landing.position, 1.0);
    if (i > 0) {
      EXPECT_LT(landings[i - 1].name, landing.name) << "after position " << landings[i - 1].position;
    }
    if (landing.position == 50) {
      ASSERT_GT(landing.name.size(), c.prefixLength);
      const char initial = landing.name[c.prefixLength];
      EXPECT_GE(initial, c.middleFrom);
      EXPECT_LE(initial, c.middleTo);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GeneratedLikeFiles, ThumbLandingTest,
                         ::testing::Values(&AlphabetWithAccentedTail, &NamesOfOneInitial));

}  // namespace
}  // namespace quillet::testing
