// Field pair lists: group copies, clears and comparisons through field references, and
// the buffered list's remembered values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files/buffered_pair_list.h"
#include "files/field_pair_list.h"
#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"
#include "tests/files/test_files.h"

namespace quillet {
namespace {

using files_test::Store;
using files_test::Trimmed;
using qor::FieldRef;

// Two groups of variables of different types: a record side and a list side.
struct Record {
  char NAME[10];
  std::int32_t AGE;
  double SCORE;
};
struct Row {
  // Eight bytes hold seven characters and the closing zero, so the record's ten-character name
  // cannot come back whole once it has passed through the row.
  qor::CStr<8> NAME;  // shorter than the record's field: copies are cut
  char AGE[6];        // the age as text: copies convert
  std::int16_t SCORE;
};

class PairListTest : public ::testing::Test {
 protected:
  // Each starting value has an exact counterpart in the other side's type (42 and "42", 7.0 and
  // 7), so a copy in either direction compares equal and a failed comparison points to the list,
  // not to rounding.
  void SetUp() override {
    Store(record_.NAME, "Smith");
    record_.AGE = 42;
    record_.SCORE = 7.0;
    Store(row_.AGE, "");
  }
  // Setup comes before the first pair, here and for both list types. The references point at the
  // fixture's own variables, so a later change to record_ or row_ is seen by the list without
  // pairing again.
  template <typename List>
  void PairUp(List& list) {
    list.Setup();
    list.AppendPair(FieldRef::Of(record_.NAME), FieldRef::Of(row_.NAME));
    list.AppendPair(FieldRef::Of(record_.AGE), FieldRef::Of(row_.AGE));
    list.AppendPair(FieldRef::Of(record_.SCORE), FieldRef::Of(row_.SCORE));
  }
  Record record_{};
  Row row_{};
};

TEST_F(PairListTest, EmptyListsCountAsEqualAndTheirOperationsDoNothing) {
  FieldPairList plain;
  BufferedPairList buffered;
  // The first pass meets lists that were never set up, the second lists that were set up but hold
  // no pairs; both states have to behave alike.
  for (int setUp = 0; setUp < 2; ++setUp) {
    EXPECT_TRUE(plain.LeftEqualsRight());
    EXPECT_TRUE(plain.Matches());
    EXPECT_TRUE(buffered.RightEqualsBuffer());
    EXPECT_TRUE(buffered.LeftEqualsBuffer());
    plain.BlankLeft();
    plain.BlankRight();
    plain.SetLeftFromRight();
    buffered.SetRightFromBuffer();
    buffered.SetLeftFromBuffer();
    plain.Setup();
    buffered.Setup();
  }
  EXPECT_EQ(plain.PairCount(), 0);
  EXPECT_EQ(Trimmed(record_.NAME, sizeof record_.NAME), "Smith");
}

TEST_F(PairListTest, CopiesConvertBetweenTheTypesOfEachPair) {
  FieldPairList pairs;
  PairUp(pairs);
  // The row is still blank here, so the equality after the copy below cannot have been there from
  // the start.
  EXPECT_FALSE(pairs.LeftEqualsRight());

  pairs.SetRightFromLeft();
  EXPECT_EQ(qor::TrimRight(row_.NAME.view()), "Smith");
  EXPECT_EQ(Trimmed(row_.AGE, sizeof row_.AGE), "42");
  EXPECT_EQ(row_.SCORE, 7);
  EXPECT_TRUE(pairs.LeftEqualsRight());
  EXPECT_TRUE(pairs.Matches());

  Store(record_.NAME, "Longername");  // ten characters into a field of seven
  pairs.SetRightFromLeft();
  EXPECT_EQ(row_.NAME.view(), "Longern");
  // A cut copy does not count as a match: "Longername" is compared with "Longern" in full, not
  // just over the shorter length.
  EXPECT_FALSE(pairs.Matches());

  Store(row_.AGE, "17");
  row_.SCORE = 3;
  pairs.SetLeftFromRight();
  EXPECT_EQ(Trimmed(record_.NAME, sizeof record_.NAME), "Longern");
  EXPECT_EQ(record_.AGE, 17);
  EXPECT_EQ(record_.SCORE, 3.0);
}

TEST_F(PairListTest, ComparisonStopsAtTheFirstDifferenceWhateverFollows) {
  FieldPairList pairs;
  PairUp(pairs);
  pairs.SetRightFromLeft();
  // The first two pairs agree, so the comparison has to reach the third to find 8.0 against 7.
  record_.SCORE = 8.0;  // only the last pair differs
  EXPECT_FALSE(pairs.LeftEqualsRight());
  record_.SCORE = 7.0;
  Store(row_.AGE, "42    ");  // trailing blanks do not count in texts
  EXPECT_TRUE(pairs.LeftEqualsRight());
}

TEST_F(PairListTest, BlankingClearsOneSideOnly) {
  FieldPairList pairs;
  PairUp(pairs);
  pairs.SetRightFromLeft();
  pairs.BlankRight();
  EXPECT_EQ(row_.NAME.view(), "");
  EXPECT_EQ(Trimmed(row_.AGE, sizeof row_.AGE), "");
  EXPECT_EQ(row_.SCORE, 0);
  EXPECT_EQ(record_.AGE, 42);
  pairs.BlankLeft();
  EXPECT_EQ(Trimmed(record_.NAME, sizeof record_.NAME), "");
  EXPECT_EQ(record_.AGE, 0);
  EXPECT_EQ(record_.SCORE, 0.0);
}

TEST_F(PairListTest, SetupOnAListWithPairsStartsEmpty) {
  FieldPairList plain;
  BufferedPairList buffered;
  PairUp(plain);
  PairUp(buffered);
  // PairUp has already set each list up and appended three pairs; this second Setup must drop
  // them.
  plain.Setup();
  buffered.Setup();
  EXPECT_EQ(plain.PairCount(), 0);
  EXPECT_EQ(buffered.PairCount(), 0);
  EXPECT_TRUE(plain.LeftEqualsRight());
  buffered.Teardown();
  buffered.Teardown();  // twice does nothing
  EXPECT_EQ(buffered.LIST, nullptr);
  EXPECT_EQ(buffered.REALLIST, nullptr);
}

TEST_F(PairListTest, AppendedBuffersHoldTheBlankValueAndLeaveTheRightFieldAlone) {
  BufferedPairList pairs;
  pairs.Setup();
  row_.SCORE = 5;
  // The buffer starts at the blank value of its type rather than at the field's current 5, so a
  // new pair can differ from its buffer straight away.
  pairs.AppendPair(FieldRef::Of(record_.SCORE), FieldRef::Of(row_.SCORE));
  EXPECT_EQ(row_.SCORE, 5);
  EXPECT_EQ(pairs.LIST, pairs.REALLIST);
  EXPECT_FALSE(pairs.RightEqualsBuffer());  // 5 against the buffer's 0
  row_.SCORE = 0;
  EXPECT_TRUE(pairs.RightEqualsBuffer());

  BufferedPairList texts;
  texts.Setup();
  texts.AppendPair(FieldRef::Of(record_.NAME), FieldRef::Of(row_.NAME));
  EXPECT_TRUE(texts.RightEqualsBuffer());  // the row's name is still blank
  // The buffer takes type and size from the right field, not from the left; entries are counted
  // from 1.
  EXPECT_EQ(texts.EntryAt(1).BUFFER.type(), qor::FieldType::CString);
  EXPECT_EQ(texts.EntryAt(1).BUFFER.size(), sizeof row_.NAME);
}

TEST_F(PairListTest, BufferKeepsTheLeftValueUntilItIsGivenBack) {
  BufferedPairList pairs;
  PairUp(pairs);
  pairs.SetBufferFromLeft();
  EXPECT_TRUE(pairs.LeftEqualsBuffer());
  record_.AGE = 43;
  EXPECT_FALSE(pairs.LeftEqualsBuffer());
  // The buffer still holds 42 from before the change to 43, which makes this an undo of the left
  // side.
  pairs.SetLeftFromBuffer();
  EXPECT_EQ(record_.AGE, 42);
  EXPECT_TRUE(pairs.LeftEqualsBuffer());

  record_.AGE = 50;
  pairs.SetBufferFromLeft();
  EXPECT_TRUE(pairs.LeftEqualsBuffer());
  // Nothing was copied straight from record to row in this test, so the 50 and the name can only
  // have come by way of the buffer.
  pairs.SetRightFromBuffer();
  EXPECT_EQ(Trimmed(row_.AGE, sizeof row_.AGE), "50");
  EXPECT_EQ(qor::TrimRight(row_.NAME.view()), "Smith");  // the buffer went through the row's own type
  EXPECT_TRUE(pairs.RightEqualsBuffer());

  Store(row_.AGE, "51");
  EXPECT_FALSE(pairs.RightEqualsBuffer());
  // The other direction: 51 goes from the row's text into the buffer and from there back into the
  // record as a number.
  pairs.SetBufferFromRight();
  EXPECT_TRUE(pairs.RightEqualsBuffer());
  pairs.SetLeftFromBuffer();
  EXPECT_EQ(record_.AGE, 51);
}

TEST_F(PairListTest, PlainOperationsWorkUnchangedOnABufferedList) {
  BufferedPairList pairs;
  PairUp(pairs);
  // Through the base reference the calls are those of the plain list, which must find the pairs
  // that were appended through the buffered one.
  FieldPairList& plain = pairs;
  plain.SetRightFromLeft();
  EXPECT_TRUE(plain.LeftEqualsRight());
  EXPECT_EQ(plain.PairCount(), 3);
  EXPECT_EQ(plain.PairAt(2).LEFT, FieldRef::Of(record_.AGE));
  EXPECT_EQ(plain.PairAt(2).RIGHT, FieldRef::Of(row_.AGE));
}

}  // namespace
}  // namespace quillet
