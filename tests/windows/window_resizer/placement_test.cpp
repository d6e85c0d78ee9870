// The placement arithmetic and the default rules, without a window.
#include <gtest/gtest.h>

#include <vector>

#include "windows/resizer_decimal.h"
#include "windows/resizer_rules.h"

namespace quillet {

// GoogleTest finds this through argument-dependent lookup, which does not look into the unnamed
// namespace below. It has to stay out here so that a failed comparison prints four numbers.
inline void PrintTo(const ResizerRect& r, std::ostream* os) {
  *os << "(" << r.XPOS << ", " << r.YPOS << ", " << r.WIDTH << ", " << r.HEIGHT << ")";
}

namespace {

// scaled() is the ratio times 10000, already rounded: 2 / 3 becomes 6667, and the negative ratio
// mirrors it. Every later product starts from that rounded factor.
TEST(Decimal4, RatiosHoldFourPlacesAndResultsRoundHalfAwayFromZero) {
  EXPECT_EQ(Decimal4::Ratio(2, 3).scaled(), 6667);
  EXPECT_EQ(Decimal4::Ratio(1, 7).scaled(), 1429);
  EXPECT_EQ(Decimal4::Ratio(-2, 3).scaled(), -6667);
  // A zero divisor gives the factor 1, so a parent recorded without a size leaves its controls as
  // they were instead of dividing by zero.
  EXPECT_EQ(Decimal4::Ratio(5, 0), Decimal4::Of(1));
  EXPECT_EQ((Decimal4::Ratio(3, 2) * 25).ToInt32(), 38);  // 37.5
  EXPECT_EQ((Decimal4::Ratio(3, 2) * 15).ToInt32(), 23);  // 22.5: not to the even 22
  EXPECT_EQ((Decimal4::Ratio(3, 2) * -15).ToInt32(), -23);
  EXPECT_EQ((Decimal4::Ratio(2, 3) * 100).ToInt32(), 67);  // 66.67
  // Half of 301 stays 150.5 until ToInt32 rounds it, so further sums can still use the half unit.
  EXPECT_EQ(Decimal4::HalfOf(301).ToInt32(), 151);
  EXPECT_EQ((Decimal4::Ratio(1000000, 1) * 1000000).ToInt32(), 2147483647);  // held to 32 bits
}

// The place word carries two rules, across in the low byte and down in the high byte; size is a
// set of keep and stretch flags. The four rectangles are in the order PlaceByRules takes them, the
// expected result last.
struct PlaceCase {
  const char* what;
  std::uint16_t place;
  std::uint16_t size;
  ResizerRect oldParent, newParent, recorded, expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlaceByRulesTest : public ::testing::TestWithParam<PlaceCase> {};

// The centre case shows that halves must survive until the end. Down, the parent goes from 101 to
// 150: 40 - 50.5 + 75 = 64.5, which rounds to 65, while rounding 50.5 to 51 first would give 64.
// The moved parent shows that offsets count from the parent's own corner: (30 - 10) x 2 + 50 = 90.
TEST_P(PlaceByRulesTest, GivesTheExpectedRectangle) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(PlaceByRules(c.place, c.size, c.oldParent, c.newParent, c.recorded), c.expected);
}

// With this pair a far-edge control of kept size at 150 lies 50 from the right edge and lands on
// 300 - 50 = 250. A stretched one at 20, 100 wide, keeps its right gap of 80 and becomes 300 - 80
// - 20 = 200 wide.
constexpr ResizerRect kWindow200{0, 0, 200, 100};
constexpr ResizerRect kWindow300{0, 0, 300, 150};  // 1.5 times as large both ways

// One case a line or two, each readable by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, PlaceByRulesTest,
    ::testing::Values(
        PlaceCase{"proportional", 0, 0, kWindow200, kWindow300, {20, 10, 40, 12}, {30, 15, 60, 18}},
        PlaceCase{"proportional rounds halves away from zero", 0, 0, kWindow200, kWindow300, {25, 15, 15, 5},
                  {38, 23, 23, 8}},
        PlaceCase{"ratio held to four places", 0, kKeepHeight, {0, 0, 7, 10}, {0, 0, 1, 10}, {0, 0, 17500, 5},
                  {0, 0, 2501, 5}},  // 17500 x 0.1429 = 2500.75, where 17500 / 7 is 2500
        PlaceCase{"absolute", PlaceRule(kPlaceAbsolute, kPlaceAbsolute), kKeepWidth | kKeepHeight, kWindow200,
                  {40, 30, 300, 150}, {20, 10, 40, 12}, {20, 10, 40, 12}},
        PlaceCase{"from the near edges", PlaceRule(kPlaceFromNearEdge, kPlaceFromNearEdge), kKeepWidth | kKeepHeight,
                  {10, 10, 200, 100}, {40, 30, 300, 150}, {30, 20, 40, 12}, {60, 40, 40, 12}},
        PlaceCase{"from the far edges, kept size", PlaceRule(kPlaceFromFarEdge, kPlaceFromFarEdge),
                  kKeepWidth | kKeepHeight, kWindow200, kWindow300, {150, 80, 40, 12}, {250, 130, 40, 12}},
        PlaceCase{"from the far edges, scaled", PlaceRule(kPlaceFromFarEdge, kPlaceFromFarEdge), 0, kWindow200,
                  kWindow300, {150, 80, 40, 12}, {225, 120, 60, 18}},
        PlaceCase{"nearest edge: left and top", PlaceRule(kPlaceNearestEdge, kPlaceNearestEdge),
                  kKeepWidth | kKeepHeight, kWindow200, kWindow300, {30, 20, 20, 10}, {30, 20, 20, 10}},
        PlaceCase{"nearest edge: right and bottom", PlaceRule(kPlaceNearestEdge, kPlaceNearestEdge),
                  kKeepWidth | kKeepHeight, kWindow200, kWindow300, {150, 70, 20, 10}, {250, 120, 20, 10}},
        PlaceCase{"from the centre, kept size", PlaceRule(kPlaceFromCentre, kPlaceFromCentre),
                  kKeepWidth | kKeepHeight, {0, 0, 200, 101}, {0, 0, 301, 150}, {90, 40, 20, 10}, {141, 65, 20, 10}},
        PlaceCase{"from the centre, scaled", PlaceRule(kPlaceFromCentre, kPlaceFromCentre), 0, kWindow200, kWindow300,
                  {90, 40, 20, 10}, {135, 60, 30, 15}},
        PlaceCase{"stretched to the far edges", PlaceRule(kPlaceFromNearEdge, kPlaceFromNearEdge),
                  kStretchRight | kStretchDown, kWindow200, kWindow300, {20, 10, 100, 60}, {20, 10, 200, 110}},
        PlaceCase{"stretch overrides keep", PlaceRule(kPlaceFromNearEdge, kPlaceFromNearEdge), 0xF, kWindow200,
                  kWindow300, {20, 10, 100, 60}, {20, 10, 200, 110}},
        PlaceCase{"vertical rule in the high byte", PlaceRule(kPlaceProportional, kPlaceFromNearEdge), kKeepHeight,
                  kWindow200, kWindow300, {20, 10, 40, 12}, {30, 10, 60, 12}},
        PlaceCase{"proportional inside a moved parent", 0, 0, {10, 10, 100, 100}, {50, 10, 200, 100},
                  {30, 20, 20, 10}, {90, 20, 40, 10}},
        PlaceCase{"parent recorded without size", 0, 0, {0, 0, 0, 0}, kWindow300, {20, 10, 40, 12}, {20, 10, 40, 12}}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "absolute" stays and each
      // space or comma turns into an underscore. Two descriptions must not become equal this way.
      // The cast is needed because isalnum is undefined for negative char values.
      for (const char* p = param.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });
// clang-format on

TEST(DefaultRules, FollowTheStrategyAndTheControlType) {
  struct Case {
    std::uint8_t strategy;
    std::int32_t type;
    std::uint16_t size;
    std::uint16_t place;
  };
  // Each row reads strategy, control type, size rule, place rule. 0x0300 sets a rule for the
  // vertical direction alone and leaves across at 0, proportional. The last two rows ask
  // strategies 0 and 3 about types that have rules under strategy 2, and expect 0 for both.
  const std::vector<Case> cases{
      {1, 9, 3, 0x0505},  {1, 12, 3, 0},       {1, 21, 3, 0},      {1, 8, 2, 0},        {1, 34, 2, 0},
      {1, 10, 0, 0},      {1, 14, 0, 0},       {1, 2, 0, 0},       {2, 9, 3, 0x0505},   {2, 21, 3, 0},
      {2, 8, 2, 0x0300},  {2, 10, 2, 0x0300},  {2, 16, 2, 0x0300}, {2, 14, 12, 0x0303}, {2, 37, 12, 0x0303},
      {2, 3, 12, 0x0303}, {2, 39, 12, 0x0303}, {2, 2, 0, 0},       {2, 1, 0, 0},        {0, 9, 0, 0},
      {3, 14, 0, 0},
  };
  for (const Case& c : cases) {
    // The strategy is printed through int because a std::uint8_t would be streamed as a character.
    EXPECT_EQ(DefaultSizeRuleFor(c.type, static_cast<ResizeStrategy>(c.strategy)), c.size)
        << "strategy " << int(c.strategy) << " type " << c.type;
    EXPECT_EQ(DefaultPlaceRuleFor(c.type, static_cast<ResizeStrategy>(c.strategy)), c.place)
        << "strategy " << int(c.strategy) << " type " << c.type;
  }
}

}  // namespace
}  // namespace quillet
