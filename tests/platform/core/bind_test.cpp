/*
 * Checks how names are bound to variables and looked up through nested scopes, per thread.
 * Comparing addresses instead of values shows which variable a name leads to. SetUp opens a scope
 * and TearDown closes it, so a test has to pop exactly the scopes it pushes itself; the last test
 * works on a fresh thread without that fixture.
 */
#include "platform/core/bind.h"

#include <gtest/gtest.h>

#include <thread>

namespace qor {
namespace {

// Every case opens its own scope and closes it, so the program-wide scope stays as found.
class BindTest : public ::testing::Test {
 protected:
  void SetUp() override { PushBind2(1); }
  void TearDown() override { PopBind(); }
  std::int32_t outer = 1, inner = 2;
};

TEST_F(BindTest, LookupIgnoresCaseAndPrefersTheInnermostScope) {
  BIND("DAT:LNAME", FieldRef::Of(outer));
  EXPECT_EQ(LookupBound("dat:lname").address(), &outer);
  PushBind2(1);
  EXPECT_EQ(LookupBound("Dat:LName").address(), &outer);  // inherited
  BIND("dat:LNAME", FieldRef::Of(inner));
  EXPECT_EQ(LookupBound("DAT:LNAME").address(), &inner);
  PopBind();
  EXPECT_EQ(LookupBound("DAT:LNAME").address(), &outer);  // the inner name went with its scope
}

TEST_F(BindTest, AScopeWithoutInheritanceHidesOuterNames) {
  BIND("OUTER", FieldRef::Of(outer));
  PushBind2(0);
  EXPECT_TRUE(LookupBound("OUTER").empty());
  BIND("INNER", FieldRef::Of(inner));
  PushBind2(1);  // inherits the hiding scope's names, and no further
  EXPECT_EQ(LookupBound("inner").address(), &inner);
  EXPECT_TRUE(LookupBound("OUTER").empty());
  // Closes both scopes pushed here, back to the one from SetUp, where OUTER is visible again and
  // INNER is gone.
  PopBind();
  PopBind();
  EXPECT_EQ(LookupBound("OUTER").address(), &outer);
  EXPECT_TRUE(LookupBound("INNER").empty());
}

TEST_F(BindTest, RebindingInOneScopeReplacesAndGroupsBindByLabel) {
  BIND("X", FieldRef::Of(outer));
  BIND("x", FieldRef::Of(inner));
  EXPECT_EQ(LookupBound("X").address(), &inner);

  struct Rec {
    char NAME[4];
    std::int32_t AGE;
    std::int32_t HIDDEN;
  } rec{};
  // The third field has an empty label, which BindG must leave unbound; the lookup of "" below
  // checks that.
  const RecordLayout layout =
      RecordLayout::Of<Rec>().add("REC:NAME", &Rec::NAME).add("REC:AGE", &Rec::AGE).add("", &Rec::HIDDEN);
  BindG(layout, &rec);
  EXPECT_EQ(LookupBound("rec:name").address(), rec.NAME);
  EXPECT_EQ(LookupBound("REC:AGE").type(), FieldType::Int32);
  EXPECT_TRUE(LookupBound("").empty());
}

TEST_F(BindTest, ScopesBelongToTheThread) {
  BIND("MINE", FieldRef::Of(outer));
  // Starts as true so that the check fails unless the other thread really ran its lookup and found
  // nothing.
  bool seen = true;
  std::thread other([&] {
    seen = !LookupBound("MINE").empty();
    PopBind();  // the other thread has only its program-wide scope: nothing to close
    BIND("THEIRS", FieldRef::Of(inner));
  });
  other.join();
  EXPECT_FALSE(seen);
  EXPECT_TRUE(LookupBound("THEIRS").empty());
  EXPECT_EQ(LookupBound("MINE").address(), &outer);
}

TEST(BindBase, PopWithoutAScopeKeepsTheProgramWideScope) {
  std::int32_t value = 0;
  // A new thread starts with no pushed scope, so both pops meet only the program-wide one, and
  // GLOBAL does not leak into the other tests' thread.
  std::thread fresh([&] {
    BIND("GLOBAL", FieldRef::Of(value));
    PopBind();
    PopBind();
    EXPECT_EQ(LookupBound("GLOBAL").address(), &value);
  });
  fresh.join();
}

}  // namespace
}  // namespace qor
