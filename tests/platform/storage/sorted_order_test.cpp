// Views in orders that match no key: the sort values, the order read both ways, placing,
// positions, filters, the index kept fresh, its query plans and its temp tables.

#include "platform/storage/sorted_order.h"

#include <cstring>
#include <vector>

#include "platform/core/collation.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/order_value.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "station_process.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;
using Names = std::vector<std::string>;

int Sign(int n) { return (n > 0) - (n < 0); }

std::string Encoded(const qor::ExprValue& value, bool ascending) {
  std::string out;
  qor::storage::AppendOrderValue(out, value, ascending);
  return out;
}

int Compare(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

// Every text of up to four characters over bytes below, at and above the blank (an
// accented letter among them): the encodings sort as the runtime compares, alone and (up
// to three characters) followed by a second term.
TEST(OrderValues, TextsSortBlankPaddedByteByByteAndDelimitThemselves) {
  const char alphabet[] = {'\x01', ' ', 'a', '\xE9'};
  std::vector<std::string> texts{""};
  for (std::size_t from = 0; texts.back().size() < 4;) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    from = to;
  }
  const std::vector<std::string> seconds = {"", "\x01", "a"};
  for (bool ascending : {true, false}) {
    std::vector<std::string> encoded;
    for (const auto& text : texts) encoded.push_back(Encoded({true, text, 0}, ascending));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = 0; j < texts.size(); ++j) {
        const int expected = Sign(qor::CompareBlankPadded(texts[i], texts[j])) * (ascending ? 1 : -1);
        ASSERT_EQ(Compare(encoded[i], encoded[j]), expected)
            << "'" << texts[i] << "' vs '" << texts[j] << "' ascending " << ascending;
        if (texts[i].size() > 3 || texts[j].size() > 3) continue;
        for (const auto& x : seconds) {
          for (const auto& y : seconds) {
            const int then = expected != 0 ? expected : Sign(qor::CompareBlankPadded(x, y));
            ASSERT_EQ(Compare(encoded[i] + Encoded({true, x, 0}, true), encoded[j] + Encoded({true, y, 0}, true)), then)
                << "'" << texts[i] << "','" << x << "' vs '" << texts[j] << "','" << y << "'";
          }
        }
      }
    }
  }
}

TEST(OrderValues, NumbersSortNumericallyAndBeforeTexts) {
  const std::vector<double> numbers = {-1e300, -1e9, -2.5, -1e-9, -0.0, 0.0, 1e-9, 2, 2.5, 1e15, 1e300};
  for (bool ascending : {true, false}) {
    for (double a : numbers) {
      for (double b : numbers) {
        const int expected = (a > b) - (a < b);
        EXPECT_EQ(Compare(Encoded({false, {}, a}, ascending), Encoded({false, {}, b}, ascending)),
                  ascending ? expected : -expected)
            << a << " vs " << b;
      }
    }
  }
  EXPECT_LT(Encoded({false, {}, 1e300}, true), Encoded({true, "", 0}, true));
}

class SortedViews : public EngineTest {
 protected:
  void SetUp() override {
    CreateAndOpen(people);
    ADD_PERSON(people, "delta", "York", 30, "d1", 2.5);
    ADD_PERSON(people, "Alpha", "Bonn", 25, "a1", -1);
    ADD_PERSON(people, "ab", "York", 40, "ab", 10);
    ADD_PERSON(people, "ab\x01", "Bonn", 41, "ab1", -20);
    ADD_PERSON(people, "\xE9mile", "K\xF6ln", 30, "e1", 0);
    ADD_PERSON(people, "Zed", "Bonn", 25, "z1", 2.5);
    ADD_PERSON(people, "a b", "K\xF6ln", 33, "ab2", -0.5);
    ADD_PERSON(people, "beta", "York", 30, "b1", 2.5);
    ADD_PERSON(people, "\xC9zra", "Bonn", 50, "e2", 3);
    qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_BUFFER(view, 3, 0, 0, 60);  // several pages per reading
  }
  void Order(const std::string& text) {
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, text);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  void Filter(const std::string& text) {
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, text);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  // Reads up to `most` records; the last read's error in `lastError`.
  Names Read(bool forward, int most = 100) {
    Names names;
    while (most-- > 0) {
      forward ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
      lastError = qor::ERRCODE();
      if (lastError != 0) break;
      names.push_back(people.name());
    }
    return names;
  }
  Names ReadAll() {
    qor::VIEW_SETvl(view, 0);
    return Read(true);
  }
  void Place(const std::string& city, double score, int n) {
    qor::StoreFixed(people.record.CITY, sizeof people.record.CITY, city);
    people.record.SCORE = score;
    qor::VIEW_SETvl(view, n);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  // The temporary tables of sorted orders on the file's own connection.
  int OrderTables() {
    const std::string sql =
        onServer() ? "SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND relkind = 'r' AND "
                     "relname LIKE 'kvd_order_%'"
                   : "SELECT count(*) FROM temp.sqlite_master WHERE type = 'table' AND name LIKE 'kvd_order_%'";
    qor::storage::StatementUse count(qor::storage::StateOf(people.file).own().statement(sql));
    return count && count.step() == qor::storage::Step::Row ? static_cast<int>(count.columnInt(0)) : -1;
  }

  PersonFile people{place.file("people.kvd")};
  qor::View view{people.file};
  int lastError = 0;
};

TEST_P(SortedViews, OrdersOfAnyTermsReadInTheirOrderBothWays) {
  struct Case {
    const char* order;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"PER:NAME", {"Alpha", "Zed", "a b", "ab\x01", "ab", "beta", "delta", "\xC9zra", "\xE9mile"}},
      {"CLIP(PER:NAME)", {"Alpha", "Zed", "a b", "ab\x01", "ab", "beta", "delta", "\xC9zra", "\xE9mile"}},
      {"-PER:NAME", {"\xE9mile", "\xC9zra", "delta", "beta", "ab", "ab\x01", "a b", "Zed", "Alpha"}},
      // Equal values in record-number order, ascending and descending.
      {"PER:SCORE", {"ab\x01", "Alpha", "a b", "\xE9mile", "delta", "Zed", "beta", "\xC9zra", "ab"}},
      {"-PER:SCORE", {"ab", "\xC9zra", "delta", "Zed", "beta", "\xE9mile", "a b", "Alpha", "ab\x01"}},
      {"PER:CITY,-PER:SCORE", {"\xC9zra", "Zed", "Alpha", "ab\x01", "\xE9mile", "a b", "ab", "delta", "beta"}},
      // UPPER() folds as a key that ignores case: accented letters with their base letters.
      {"UPPER(PER:NAME),-PER:AGE", {"a b", "ab\x01", "ab", "Alpha", "beta", "delta", "\xE9mile", "\xC9zra", "Zed"}},
      {"SUB(PER:NAME,2,3)", {"a b", "ab\x01", "ab", "Zed", "delta", "beta", "Alpha", "\xE9mile", "\xC9zra"}},
      {"-PER:AGE, +PER:NAME", {"\xC9zra", "ab\x01", "ab", "a b", "beta", "delta", "\xE9mile", "Alpha", "Zed"}},
      {"PER:AGE * -1, PER:NAME", {"\xC9zra", "ab\x01", "ab", "a b", "beta", "delta", "\xE9mile", "Alpha", "Zed"}},
  };
  for (const Case& c : cases) {
    Order(c.order);
    EXPECT_EQ(ReadAll(), c.expected) << c.order;
    EXPECT_EQ(lastError, qor::err::NoRecord) << c.order;
    qor::FILE_NEXT(view);  // still at the end
    EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord) << c.order;
    qor::VIEW_SETvl(view, 0);
    Names backwards(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(Read(false), backwards) << c.order;
    EXPECT_EQ(lastError, qor::err::NoRecord) << c.order;
  }
  // Turning back in the middle reads the records before the last one read.
  Order("PER:SCORE");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 5), (Names{"ab\x01", "Alpha", "a b", "\xE9mile", "delta"}));
  EXPECT_EQ(Read(false, 2), (Names{"\xE9mile", "a b"}));
}

TEST_P(SortedViews, SetPlacesAtTheValuesOfTheFirstTerms) {
  Order("PER:CITY,-PER:SCORE");
  struct Case {
    const char* city;
    double score;
    int terms;
    const char* next;
    const char* prev;
  };
  const std::vector<Case> cases = {
      {"K\xF6ln", 99, 1, "\xE9mile", "a b"},    // the first and the last of K\xF6ln
      {"Kiel", 99, 1, "\xE9mile", "ab\x01"},    // between Bonn and K\xF6ln
      {"K\xF6ln", -0.1, 2, "a b", "\xE9mile"},  // between 0 and -0.5 (descending)
      {"York", 2.5, 2, "delta", "beta"},        // the first and the last of equal values
      {"Zagreb", 0, 1, nullptr, "beta"},
  };
  for (const Case& c : cases) {
    Place(c.city, c.score, c.terms);
    const Names next = Read(true, 1);
    EXPECT_EQ(next, c.next ? Names{c.next} : Names{}) << c.city << " " << c.score;
    Place(c.city, c.score, c.terms);
    EXPECT_EQ(Read(false, 1), Names{c.prev}) << c.city << " " << c.score;
  }
  // The view placed at the primary file's current record.
  people.setAtCode("d1");
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(people.name(), "delta");
  qor::VIEW_RESETvf(view, people.file);
  EXPECT_EQ(Read(true, 2), (Names{"delta", "beta"}));
}

TEST_P(SortedViews, PositionsFindTheirPlaceAfterTheRecordIsDeleted) {
  Order("PER:SCORE");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 6).back(), "Zed");  // 2.5, between delta and beta of equal scores
  const std::string zed = qor::FILE_POSITIONf(view);
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_LE(zed.size(), 512u);
  Read(true, 2);
  qor::FILE_RESETf(view, zed);
  EXPECT_EQ(Read(true, 1), Names{"Zed"});
  qor::FILE_REGETf(view, zed);
  EXPECT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(people.name(), "Zed");
  qor::FILE_DELETE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_RESETf(view, zed);
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(Read(true, 2), (Names{"beta", "\xC9zra"}));
  qor::FILE_RESETf(view, zed);
  EXPECT_EQ(Read(false, 1), Names{"delta"});
  qor::FILE_REGETf(view, zed);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
  // A position of the file's own order names its record, which then has its place here.
  people.setAtCode("e1");
  qor::FILE_NEXT(people.file);
  qor::FILE_RESETf(view, qor::FILE_POSITIONf(people.file));
  EXPECT_EQ(Read(true, 2), (Names{"\xE9mile", "delta"}));
  qor::FILE_RESETf(view, "nonsense");
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
}

TEST_P(SortedViews, TheFilterJudgesEveryRecordOfTheOrder) {
  Order("-PER:SCORE");
  Filter("PER:CITY = 'York' OR PER:AGE = 25");
  EXPECT_EQ(ReadAll(), (Names{"ab", "delta", "Zed", "beta", "Alpha"}));
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(false), (Names{"Alpha", "beta", "Zed", "delta", "ab"}));
}

// Counts the sorted indexes built on the file's own connection (each build ends in one
// CREATE UNIQUE INDEX).
class IndexBuilds : public StatementCounter {
 public:
  explicit IndexBuilds(qor::File& file) : StatementCounter(file, {"CREATE UNIQUE INDEX"}) {}
};

TEST_P(SortedViews, TheIndexFollowsThisStationsWritesAndRollback) {
  IndexBuilds builds(people.file);
  Order("PER:SCORE");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 2), (Names{"ab\x01", "Alpha"}));
  EXPECT_EQ(builds.count(), 1);
  ADD_PERSON(people, "new", "Bonn", 1, "n1", -0.75);  // between Alpha and a b
  EXPECT_EQ(Read(true, 2), (Names{"new", "a b"}));
  // Changed: ab moves from the end to the front; deleted: Zed.
  people.setAtCode("ab");
  qor::FILE_NEXT(people.file);
  people.record.SCORE = -30;
  qor::FILE_PUTf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  people.setAtCode("z1");
  qor::FILE_NEXT(people.file);
  qor::FILE_DELETE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  const Names now = {"ab", "ab\x01", "Alpha", "new", "a b", "\xE9mile", "delta", "beta", "\xC9zra"};
  EXPECT_EQ(ReadAll(), now);
  EXPECT_EQ(builds.count(), 1);  // this station's writes were brought in record by record
  // Followed inside a transaction that is rolled back: the record added in it is gone again.
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(1);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  ADD_PERSON(people, "temporary", "Bonn", 1, "t1", 0);
  EXPECT_EQ(ReadAll().size(), now.size() + 1);
  qor::ROLLBACK();
  EXPECT_EQ(ReadAll(), now);
  EXPECT_EQ(builds.count(), 2);
  // More writes than are kept one by one: built again, and right.
  qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(1);
  for (const char* code : {"d1", "b1"}) {  // delta first, then beta over and over
    people.setAtCode(code);
    qor::FILE_NEXT(people.file);
    people.record.SCORE = -5000;
    qor::FILE_PUTf(people.file);
  }
  for (int i = 0; i < 1500; ++i) {
    people.record.SCORE = 100 - i;  // beta ends at -1399, the lowest
    qor::FILE_PUTf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(ReadAll(), (Names{"delta", "beta", "ab", "ab\x01", "Alpha", "new", "a b", "\xE9mile", "\xC9zra"}));
  EXPECT_EQ(builds.count(), 3);
}

TEST_P(SortedViews, TheIndexFollowsCommitsOfOtherConnectionsAndStations) {
  Order("PER:NAME");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 1), Names{"Alpha"});
  {
    PersonFile other(place.file("people.kvd"));
    qor::FILE_OPEN(other.file, qor::OpenMode::ReadWriteShared);
    ASSERT_TRUE(other.add("aa", "Bonn", 1, "aa1", 0)) << qor::FILEERRORMSG();
    qor::FILE_CLOSE(other.file);
  }
  Station station({"put", place.file("people.kvd"), "a1", "zz"});  // Alpha becomes zz
  ASSERT_EQ(station.wait(), 0);
  EXPECT_EQ(ReadAll(), (Names{"Zed", "a b", "aa", "ab\x01", "ab", "beta", "delta", "zz", "\xC9zra", "\xE9mile"}));
}

TEST_P(SortedViews, TemporaryIndexesLastAsLongAsTheirOrder) {
  Order("PER:NAME");
  EXPECT_EQ(OrderTables(), 0);  // built at the first read
  Read(true, 1);
  EXPECT_EQ(OrderTables(), 1);
  Order("-PER:AGE");
  ReadAll();
  EXPECT_EQ(OrderTables(), 1);
  {
    qor::View second{people.file};
    qor::FILE_OPEN(second, qor::OpenMode::ReadWriteDenyWrite);
    qor::FILE_SET_PROPERTY(second, qor::prop::ViewOrder, 0, "PER:SCORE");
    qor::FILE_NEXT(second);
    EXPECT_EQ(people.name(), "ab\x01");
    EXPECT_EQ(OrderTables(), 2);
  }
  EXPECT_EQ(OrderTables(), 1);
  Order("UPPER(PER:NAME)");  // a key's order
  EXPECT_EQ(OrderTables(), 0);
  Order("PER:SCORE");
  Read(true, 1);
  qor::FILE_CLOSE(view);
  EXPECT_EQ(OrderTables(), 0);
  // The file closed and opened again (read only): the index is built anew on the new connection.
  qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
  Read(true, 1);
  qor::FILE_CLOSE(people.file);
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(ReadAll(), (Names{"ab\x01", "Alpha", "a b", "\xE9mile", "delta", "Zed", "beta", "\xC9zra", "ab"}));
}

TEST_P(SortedViews, EveryPageIsOneSeekInTheTemporaryIndex) {
  if (onServer()) {
    // Enough records that the server's planner prefers the index for a page.
    qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(2);
    for (int i = 0; i < 3000; ++i)
      ADD_PERSON(people, "n" + std::to_string(i), "C" + std::to_string(i % 50), i, "x" + std::to_string(i), i);
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  auto& state = qor::storage::StateOf(people.file);
  std::string error;
  bool ok = true;
  qor::storage::SortedOrder order(state, qor::ParseOrder("PER:CITY,-PER:SCORE", &people.file.layout(), error, ok),
                                  1000);
  ASSERT_TRUE(ok) << error;
  std::vector<qor::storage::Row> rows;
  ASSERT_EQ(order.fetch({}, true, 2, false, rows), 0) << qor::FILEERRORMSG();  // builds the index
  EXPECT_EQ(rows.size(), 2u);
  qor::storage::Anchor anchor;
  auto plan = [&](bool forward) {
    const std::string sql = order.fetchSql(anchor, forward);
    EXPECT_EQ(sql.find("OFFSET"), std::string::npos);
    const std::string details = QueryPlan(people.file, sql, {anchor.value});
    EXPECT_TRUE(SeeksThroughAnIndex(GetParam(), details) || anchor.kind == qor::storage::Anchor::Kind::Start)
        << details;
    EXPECT_EQ(details.find(onServer() ? "Sort" : "TEMP B-TREE"), std::string::npos) << details;
    return details;
  };
  for (bool forward : {true, false}) {
    const std::string seek =
        onServer() ? std::string("kvd_order_1000_sort")
                   : std::string("SEARCH temp.kvd_order_1000 USING COVERING INDEX kvd_order_1000_sort (sort") +
                         (forward ? ">?)" : "<?)");
    anchor = {};
    EXPECT_NE(plan(forward).find(onServer() ? "kvd_order_1000_sort" : "USING COVERING INDEX kvd_order_1000_sort"),
              std::string::npos);
    anchor = order.atValues(people.file.record(), 1);
    EXPECT_NE(plan(forward).find(seek), std::string::npos);
    ASSERT_TRUE(order.atRecord(3, anchor));
    EXPECT_NE(plan(forward).find(seek), std::string::npos);
  }
}

ON_BOTH_ENGINES(SortedViews);

}  // namespace
