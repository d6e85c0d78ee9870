// Creating, opening, adding and reading in key order, positioning.
#include <algorithm>
#include <vector>

#include "platform/core/collation.h"
#include "platform/storage/transactions.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

class FileReading : public EngineTest {
 protected:
  void SetUp() override { CreateAndOpen(people); }
  // Names read in order from the current position.
  std::vector<std::string> ReadAll(bool forward) {
    std::vector<std::string> names;
    for (;;) {
      forward ? qor::FILE_NEXT(people.file) : qor::FILE_PREV(people.file);
      if (qor::ERRCODE() != 0) break;
      names.push_back(people.name());
    }
    EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
    return names;
  }
  PersonFile people{place.file("people.kvd")};
};

TEST_P(FileReading, RecordsSurviveClosingAndAreReadableByOtherTools) {
  ADD_PERSON(people, qor::Utf8ToCp1252("Müller"), qor::Utf8ToCp1252("Köln"), 41, "M1", 2.5);
  ADD_PERSON(people, "Smith", "York", 30, "S1");
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(qor::ERRCODE(), 0);
  // Texts are UTF-8 without padding, numbers integers: what sqlite3 or psql shows.
  EXPECT_EQ(
      place.sql("people.kvd", "SELECT NAME, CITY, AGE, CODE, SCORE * 4 FROM {records} ORDER BY kvd_id"),
      onServer() ? "Müller|Köln|41|M1|10\nSmith|York|30|S1|0\n" : "Müller|Köln|41|M1|10.0\nSmith|York|30|S1|0.0\n");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SETk(people.byName());
  EXPECT_EQ(ReadAll(true), (std::vector<std::string>{qor::Utf8ToCp1252("Müller"), "Smith"}));
  EXPECT_EQ(std::int32_t{people.record.AGE}, 30);
  EXPECT_EQ(std::string(people.record.CITY, 10), "York      ");
}

TEST_P(FileReading, KeyOrderIsTheRuntimeOrderBothWays) {
  // Windows-1252 byte order of the folded texts for a key that ignores case (accented
  // letters with their base letters, ß as SS), blank-padded (a control character sorts
  // below the padding blank); texts equal when folded by their exact text, then equal ones
  // in adding order.
  const std::vector<std::string> names = {qor::Utf8ToCp1252("émile"),
                                          "Zorn",
                                          "smith",
                                          "AB\x01",
                                          "SMITH",
                                          "ab",
                                          qor::Utf8ToCp1252("Élan"),
                                          "Adams",
                                          "Smith ",
                                          "b",
                                          qor::Utf8ToCp1252("Álvarez"),
                                          qor::Utf8ToCp1252("Öberg"),
                                          "Oberg",
                                          qor::Utf8ToCp1252("Strauß"),
                                          "Strausz",
                                          "Alvarez"};
  for (std::size_t i = 0; i < names.size(); ++i)
    ADD_PERSON(people, names[i], "C", static_cast<int>(i), "c" + std::to_string(i));
  std::vector<std::string> expected;
  for (auto& n : names) expected.emplace_back(qor::TrimRight(n));
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    const int folded = qor::CompareBlankPadded(qor::SortFold(a), qor::SortFold(b));
    return folded != 0 ? folded < 0 : qor::CompareBlankPadded(a, b) < 0;
  });
  ASSERT_EQ(expected[0], "AB\x01");  // below "ab", whose padding blank is higher
  // Álvarez after Alvarez and before Élan, Öberg after Oberg, Strauß (STRASS) before Strausz.
  ASSERT_EQ(std::vector<std::string>(expected.begin() + 3, expected.begin() + 5),
            (std::vector<std::string>{"Alvarez", qor::Utf8ToCp1252("Álvarez")}));
  qor::FILE_SETk(people.byName());
  EXPECT_EQ(ReadAll(true), expected);
  qor::FILE_SETk(people.byName());
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(ReadAll(false), expected);
}

TEST_P(FileReading, ComponentsSortEachInTheirDirection) {
  ADD_PERSON(people, "a", "York", 30, "1");
  ADD_PERSON(people, "b", "Bonn", 20, "2");
  ADD_PERSON(people, "c", "York", 45, "3");
  ADD_PERSON(people, "d", "Bonn", 70, "4");
  ADD_PERSON(people, "e", "York", -5, "5");
  qor::FILE_SETk(people.byCityAge());
  EXPECT_EQ(ReadAll(true), (std::vector<std::string>{"d", "b", "c", "a", "e"}));
  qor::FILE_SETk(people.byCode());
  EXPECT_EQ(ReadAll(false), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
}

TEST_P(FileReading, SetAtAKeyValueReadsFromThereInBothDirections) {
  for (const char* name : {"Adams", "Baker", "Brown", "Dixon", "Evans"}) ADD_PERSON(people, name, "X", 1, name);
  struct Case {
    const char* value;
    bool forward;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"b", true, {"Baker", "Brown", "Dixon", "Evans"}},  // ignoring case, not below "B"
      {"BROWN", true, {"Brown", "Dixon", "Evans"}},
      {"C", true, {"Dixon", "Evans"}},
      {"Z", true, {}},
      {"brown", false, {"Brown", "Baker", "Adams"}},  // not above "BROWN"
      {"C", false, {"Brown", "Baker", "Adams"}},
      {"A", false, {}},
  };
  for (const Case& c : cases) {
    qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, c.value);
    qor::FILE_SETkk(people.byName(), people.byName());
    EXPECT_EQ(ReadAll(c.forward), c.expected) << c.value << (c.forward ? " forwards" : " backwards");
  }
}

TEST_P(FileReading, PositionsFindTheirPlaceAfterTheRecordIsGone) {
  for (const char* name : {"Adams", "Baker", "Brown", "Dixon"}) ADD_PERSON(people, name, "X", 1, name);
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(people.name(), "Baker");
  const std::string byKey = qor::FILE_POSITIONk(people.byName());
  const std::string byFile = qor::FILE_POSITIONf(people.file);
  EXPECT_LE(byKey.size(), 512u);
  EXPECT_EQ(qor::FILE_POSITIONk(people.byName()), byKey);  // the same record, the same text

  qor::FILE_RESETk(people.byName(), byKey);
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(people.name(), "Baker");
  qor::FILE_RESETk(people.byName(), byKey);
  qor::FILE_PREV(people.file);
  EXPECT_EQ(people.name(), "Baker");

  qor::FILE_REGETk(people.byName(), byKey);  // leaves the record current, then delete it
  qor::FILE_DELETE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::FILE_RESETk(people.byName(), byKey);
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(people.name(), "Brown");
  qor::FILE_RESETk(people.byName(), byKey);
  qor::FILE_PREV(people.file);
  EXPECT_EQ(people.name(), "Adams");
  qor::FILE_REGETf(people.file, byFile);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
  // A position of another order places by the record while it exists.
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);  // Adams
  const std::string adams = qor::FILE_POSITIONf(people.file);
  qor::FILE_RESETk(people.byCode(), adams);
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(people.name(), "Adams");
  qor::FILE_RESETk(people.byName(), "nonsense");
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
}

TEST_P(FileReading, EveryPagingQuerySeeksThroughTheIndex) {
  // Enough records that a planner that weighs costs prefers the index for a page.
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2);
  for (int i = 0; i < 3000; ++i) ADD_PERSON(people, "Name" + std::to_string(i % 97), "City", i, std::to_string(i));
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  if (onServer()) place.sql("people.kvd", "ANALYZE {records}");
  auto& state = qor::storage::StateOf(people.file);
  using qor::storage::Anchor;
  std::vector<Anchor> anchors(3);
  anchors[1].kind = Anchor::Kind::Prefix;
  anchors[1].value = "AD";
  anchors[2].kind = Anchor::Kind::Row;
  anchors[2].value = std::string(20, 'A');
  for (int key = 1; key <= 3; ++key) {
    for (const Anchor& anchor : anchors) {
      for (bool forward : {true, false}) {
        if (anchor.kind == Anchor::Kind::Start) continue;  // no seek needed: one end of the index
        qor::storage::Cursor cursor;
        cursor.start({key, false}, anchor);
        const std::string sql = cursor.fetchSql(state, forward, false);
        EXPECT_TRUE(SeeksThroughAnIndex(GetParam(), QueryPlan(people.file, sql, {anchor.value}))) << sql;
        EXPECT_EQ(sql.find("OFFSET"), std::string::npos);
      }
    }
  }
}

TEST_P(FileReading, QuickScanReadsAheadYetSeesThisStationsWrites) {
  for (const char* name : {"Adams", "Baker", "Brown"}) ADD_PERSON(people, name, "X", 1, name);
  EXPECT_EQ(qor::FILE_SEND(people.file, "QUICKSCAN=on"), "on");
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  ADD_PERSON(people, "Bach", "X", 1, "Bach");  // a write of this station drops what was read ahead
  qor::FILE_SETk(people.byName());
  qor::FILE_NEXT(people.file);
  qor::FILE_NEXT(people.file);
  EXPECT_EQ(people.name(), "Bach");
  qor::FILE_SEND(people.file, "QUICKSCAN=off");
}

ON_BOTH_ENGINES(FileReading);

}  // namespace
