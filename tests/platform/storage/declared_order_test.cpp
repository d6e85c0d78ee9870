// Orders declared in a file: made, kept in step by every write, read through their index,
// checked, rebuilt, and refused when the file declares one the driver cannot keep.
#include <algorithm>
#include <vector>

#include "platform/storage/cursor.h"
#include "platform/storage/file_check.h"
#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

constexpr int kRecords = 3000;  // enough that a planner that weighs costs prefers an index
const std::vector<qor::KeyComponentDecl> kByAgeDescending{{3, false}};

class DeclaredOrders : public EngineTest {
 protected:
  void SetUp() override {
    MakeClosedFile(people, kRecords);
    qor::FILE_ADD_ORDER(people.file, kByAgeDescending);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    if (onServer()) place.sql("people.kvd", "ANALYZE {records}");
  }
  void Open() {
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  qor::Key& byAge() { return people.file.key(4); }
  // The ages read in the order's sequence from its start.
  std::vector<int> AgesInOrder() {
    std::vector<int> ages;
    qor::FILE_SETk(byAge());
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file))
      ages.push_back(std::int32_t{people.record.AGE});
    EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord) << qor::FILEERRORMSG();
    return ages;
  }
  // The index of the order as SQL names it on the engine.
  std::string OrderIndex() const { return onServer() ? "\"people.kvd#k4\"" : "kvd_index_BY_AGE_DESC"; }

  PersonFile people{place.file("people.kvd")};
};

TEST_P(DeclaredOrders, AnOrderIsAKeyOfTheFileReadWithKeysetSeeks) {
  Open();
  ASSERT_EQ(people.file.keyCount(), 4);
  EXPECT_EQ(byAge().declaration().label, "PER:BY_AGE_DESC");
  EXPECT_EQ(qor::KEY_GET_PROPERTY(byAge(), qor::prop::KeyComponents), "4");  // ties go by the keys' first fields
  const std::vector<int> ages = AgesInOrder();
  ASSERT_EQ(ages.size(), static_cast<std::size_t>(kRecords));
  EXPECT_TRUE(std::is_sorted(ages.rbegin(), ages.rend()));
  // Every page is one seek in the order's own index, never an OFFSET.
  auto& state = qor::storage::StateOf(people.file);
  using qor::storage::Anchor;
  std::vector<Anchor> anchors(2);
  anchors[0].kind = Anchor::Kind::Prefix;
  anchors[0].value = state.currentKeys[3].substr(0, 4);
  anchors[1].kind = Anchor::Kind::Row;
  anchors[1].value = state.currentKeys[3];
  for (const Anchor& anchor : anchors) {
    for (bool forward : {true, false}) {
      qor::storage::Cursor cursor;
      cursor.start({4, false}, anchor);
      const std::string sql = cursor.fetchSql(state, forward, false);
      EXPECT_TRUE(SeeksThroughAnIndex(GetParam(), QueryPlan(people.file, sql, {anchor.value}))) << sql;
      EXPECT_EQ(sql.find("OFFSET"), std::string::npos);
    }
  }
  // A view whose order is the order's leading term reads through it, not a sorted copy.
  qor::View view(people.file);
  StatementCounter throughOrder(people.file, {"ORDER BY", onServer() ? "kvd_key_by_age_desc" : "kvd_key_BY_AGE_DESC"});

  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "-PER:AGE");
  qor::FILE_OPEN(view);
  qor::VIEW_SETvl(view, 0);
  qor::FILE_NEXT(view);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(std::int32_t{people.record.AGE}, kRecords - 1);
  EXPECT_GT(throughOrder.count(), 0);
  qor::FILE_CLOSE(view);
}

TEST_P(DeclaredOrders, EveryWriteKeepsTheOrderInStepInItsTransaction) {
  Open();
  ADD_PERSON(people, "Young", "C", -5, "young");  // last
  ADD_PERSON(people, "Old", "C", 5000, "old");    // first (born on day 5000 * 365, a date of the calendar)
  people.setAtCode("10");
  qor::FILE_NEXT(people.file);
  people.record.AGE = 5500;  // moves to the front
  qor::FILE_PUTf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  people.setAtCode("11");
  qor::FILE_NEXT(people.file);
  qor::FILE_DELETE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::LOGOUT(2, &people.file);
  ADD_PERSON(people, "Gone", "C", 6000, "gone");
  qor::ROLLBACK();
  std::vector<int> ages = AgesInOrder();
  ASSERT_EQ(ages.size(), static_cast<std::size_t>(kRecords + 1));
  EXPECT_EQ(ages.front(), 5500);
  EXPECT_EQ(ages[1], 5000);
  EXPECT_EQ(ages.back(), -5);
  EXPECT_EQ(std::count(ages.begin(), ages.end(), 11), 0);
  EXPECT_TRUE(std::is_sorted(ages.rbegin(), ages.rend()));
  qor::FILE_CLOSE(people.file);
  const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
  EXPECT_TRUE(report.sound()) << (report.problems.empty() ? "" : report.problems.front());
}

TEST_P(DeclaredOrders, CheckFindsTheOrderOutOfStepAndRebuildingMendsIt) {
  // A value changed behind the driver's back, then the order's index gone.
  place.sql("people.kvd", "UPDATE {records} SET kvd_key_by_age_desc = kvd_key_by_name WHERE kvd_id = 7");
  qor::FileCheckReport report = qor::FILE_CHECK(people.file);
  EXPECT_TRUE(report.keysDamaged);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_NE(report.problems.front().find("PER:BY_AGE_DESC"), std::string::npos) << report.problems.front();
  place.sql("people.kvd", "DROP INDEX " + OrderIndex());
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::InvalidKeyFile) << qor::FILEERRORMSG();
  qor::FILE_BUILDf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  report = qor::FILE_CHECK(people.file);
  EXPECT_TRUE(report.sound()) << (report.problems.empty() ? "" : report.problems.front());
  Open();
  const std::vector<int> ages = AgesInOrder();
  EXPECT_EQ(ages.size(), static_cast<std::size_t>(kRecords));
  EXPECT_TRUE(std::is_sorted(ages.rbegin(), ages.rend()));
}

TEST_P(DeclaredOrders, AnOrderIsDroppedWithItsValuesIndexAndRow) {
  qor::FILE_ADD_ORDER(people.file, {{6, true}});
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_DROP_ORDER(people.file, kByAgeDescending);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // The open checks that the table has no column the declaration lacks.
  Open();
  ASSERT_EQ(people.file.keyCount(), 4);
  EXPECT_EQ(byAge().declaration().label, "PER:BY_SCORE");
  ADD_PERSON(people, "Later", "C", 1, "later", -1.0);
  qor::FILE_SETk(byAge());
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(people.name(), "Later");
  qor::FILE_CLOSE(people.file);
  const qor::FileCheckReport report = qor::FILE_CHECK(people.file);  // the later order's index is found
  EXPECT_TRUE(report.sound()) << (report.problems.empty() ? "" : report.problems.front());
  qor::FILE_DROP_ORDER(people.file, kByAgeDescending);
  ExpectError(qor::err::DriverError, "declares no order PER:BY_AGE_DESC");
}

TEST_P(DeclaredOrders, AnOrderThatCannotBeKeptIsRefused) {
  struct Case {
    std::vector<qor::KeyComponentDecl> components;
    const char* said;
  };
  const Case refused[] = {
      {{{42, true}}, "field 42 does not exist"},
      {kByAgeDescending, "the key PER:BY_AGE_DESC gives that order already"},
      {{{1, true}}, "the key PER:BY_NAME gives that order already"},
  };
  for (const Case& c : refused) {
    qor::FILE_ADD_ORDER(people.file, c.components);
    ExpectError(qor::err::DriverError, c.said);
  }
  // Not while another station has the file open: it would write records without it.
  PersonFile other(place.file("people.kvd"));
  qor::FILE_OPEN(other.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_ADD_ORDER(people.file, {{6, true}});
  ExpectError(qor::err::AccessDenied, "open elsewhere");
  qor::FILE_CLOSE(other.file);
  Open();
  EXPECT_EQ(people.file.keyCount(), 4);  // the refused ones left nothing behind
}

TEST_P(DeclaredOrders, AFileDeclaringAnOrderTheDriverCannotKeepIsNotOpened) {
  const std::string declaration = onServer() ? "\"people.kvd#declaration\"" : "kvd_declaration";
  const struct {
    const char* line;
    const char* said;
  } foreign[] = {
      {"order PER:BY_NOWHERE dup nocase on +42", "field 42 does not exist"},
      {"order PER:BY_AGE sideways", "is not one its driver wrote"},
      {"order PER:BY_NAME dup nocase on +6", "declared twice"},
  };
  for (const auto& c : foreign) {
    place.sql("people.kvd", "INSERT INTO " + declaration + "(line, text) VALUES(99, '" + c.line + "')");
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    ExpectError(qor::err::DriverError, c.said);
    qor::FILE_CLOSE(people.file);
    place.sql("people.kvd", "DELETE FROM " + declaration + " WHERE line = 99");
  }
  // The order's line gone, its column stays: no longer the file's declaration.
  place.sql("people.kvd", "DELETE FROM " + declaration + " WHERE text LIKE 'order %'");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError) << qor::FILEERRORMSG();
  EXPECT_NE(qor::FILEERRORMSG().find(onServer() ? "kvd_key_by_age_desc" : "kvd_key_BY_AGE_DESC"), std::string::npos)
      << qor::FILEERRORMSG();
}

ON_BOTH_ENGINES(DeclaredOrders);

}  // namespace
