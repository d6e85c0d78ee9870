// The search index: what a view reads through it is what the plain filter reads on a file
// without one, for every shape of condition and after every kind of write; check finds an
// index out of step, and a rebuild mends it.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "platform/storage/file_check.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_search.h"
#include "platform/storage/sqlite/sqlite_db.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

// NAME and CITY are searched; CODE is a text field without an index.
const std::vector<int> kSearched{1, 2};

// The people of both files: names with accents, case and parts in common.
const char* const kPeople[][3] = {
    {"Hannah", "Bonn", "h1"},          {"Jo\363anna", "Z\xFCrich", "j1"}, {"JOANNE", "Cannes", "j2"},
    {"\xC5nnika", "Oslo", "a1"},       {"Ann", "Annecy", "a2"},           {"anne-marie", "Lyon", "a3"},
    {"Smith", "York", "s1"},           {"Mann", "M\xFCnchen", "m1"},      {"O'Brien", "Cork", "o1"},
    {"Giovanni", "Roma", "g1"},        {"Bj\xF6rn", "Ume\xE5", "b1"},     {"Ann", "Bonn", "a4"},
    {"\xC1lvarez", "Sevilla", "v1"},   {"alvarado", "Lima", "v2"},        {"Strau\xDF", "Wien", "x1"},
    {"STRAUSS", "Graz", "x2"},         {"\326berg", "Malm\xF6", "o2"},    {"Zuniga", "Quito", "z1"},
    {"Gro\xDFkopfmann", "Kiel", "g2"},  // folded one character wider than the field
};

// Filters as the example query builds them, over every field, in every shape.
const char* const kFilters[] = {
    "INSTRING('ANN',UPPER(PER:NAME),1,1) <> 0",     // anywhere, case ignored
    "INSTRING('ann',PER:NAME,1,1) <> 0",            // anywhere, case counts
    "INSTRING('NNE',UPPER(PER:NAME),1,1) <> 0",     //
    "SUB(UPPER(PER:NAME),1,3) = 'ANN'",             // at the start
    "UPPER(PER:NAME) = 'ANN'",                      // the whole field
    "PER:NAME = 'Ann'",                             //
    "INSTRING('\323AN',UPPER(PER:NAME),1,1) <> 0",  // accented, folded as the runtime folds
    "INSTRING('\xC5NN',UPPER(PER:NAME),1,1) <> 0",  //
    "INSTRING('ONN',UPPER(PER:CITY),1,1) <> 0",     // another searched field
    "INSTRING('\374N',PER:CITY,1,1) <> 0",          // shorter than a trigram
    "INSTRING('J1',UPPER(PER:CODE),1,1) <> 0",      // a field without an index
    "INSTRING('XYZ',UPPER(PER:NAME),1,1) <> 0",     // no record
    "INSTRING('ALV',UPPER(PER:NAME),1,1) <> 0",     // folded: accents off, ß as SS
    "INSTRING('AUSS',UPPER(PER:NAME),1,1) <> 0",    //
    "INSTRING('rau\xDF',PER:NAME,1,1) <> 0",        // case counts: ß itself
    "UPPER(PER:NAME) < 'B'",                        // bounds in the key's order
    "INSTRING('ANN',UPPER(PER:NAME),1,1) <> 0 AND PER:AGE > 24",
    "INSTRING('ANN',UPPER(PER:NAME),1,1) <> 0 OR PER:CITY = 'York'",
};

class SearchIndex : public EngineTest {
 protected:
  void SetUp() override {
    for (PersonFile* people : {&searched, &plain}) {
      CreateAndOpen(*people);
      int age = 20;
      for (const auto& person : kPeople) ADD_PERSON(*people, person[0], person[1], age++, person[2]);
    }
    qor::FILE_OPEN(searchedView, qor::OpenMode::ReadWriteDenyWrite);
    qor::FILE_OPEN(plainView, qor::OpenMode::ReadWriteDenyWrite);
  }
  static std::vector<std::string> Read(qor::View& view, PersonFile& people, const std::string& filter,
                                       const std::string& order, bool forward) {
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, order);
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::VIEW_SETvl(view, 0);
    std::vector<std::string> read;
    for (;;) {
      forward ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
      if (qor::ERRCODE() != 0) break;
      read.push_back(people.name() + "/" + people.code());
    }
    EXPECT_EQ(qor::ERRCODE(), 33) << qor::FILEERRORMSG();
    return read;
  }
  // Every filter reads the same records through the index as without it, both ways, in the
  // key's order and the file's own; `matches` counts the records the filters found.
  void ExpectSameAsPlain(const std::string& when) {
    SCOPED_TRACE(when);
    std::size_t matches = 0;
    for (const char* filter : kFilters) {
      for (const char* order : {"UPPER(PER:NAME)", "", "-UPPER(PER:NAME)"}) {
        for (bool forward : {true, false}) {
          SCOPED_TRACE(std::string(filter) + " order " + order + (forward ? " forward" : " backward"));
          const auto found = Read(searchedView, searched, filter, order, forward);
          EXPECT_EQ(found, Read(plainView, plain, filter, order, forward));
          matches += found.size();
          // A count in one query counts what is read.
          for (qor::View* view : {&searchedView, &plainView}) {
            const std::int64_t counted = qor::VIEW_RECORDS(*view);
            ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
            if (counted >= 0) {
              EXPECT_EQ(counted, static_cast<std::int64_t>(found.size()));
            }
            countedInOneQuery += counted >= 0;
          }
        }
      }
    }
    EXPECT_GT(matches, 100u);
    EXPECT_GT(countedInOneQuery, 50);
  }
  int countedInOneQuery = 0;
  // The same write on both files.
  template <typename Write>
  void OnBoth(Write write) {
    for (PersonFile* people : {&searched, &plain}) write(*people);
  }

  PersonFile searched{place.file("searched.kvd"), false, kSearched};
  PersonFile plain{place.file("plain.kvd")};
  qor::View searchedView{searched.file};
  qor::View plainView{plain.file};
};

TEST_P(SearchIndex, ANewFileHasTheIndexItsDeclarationNamesAndAViewReadsThroughIt) {
  EXPECT_EQ(qor::FILE_SEARCH_FIELDS(searched.file), kSearched);
  EXPECT_TRUE(qor::FILE_SEARCH_FIELDS(plain.file).empty());
  // The searched field through its index; a field without one tested inside the engine.
  const std::string byIndex = onServer() ? "replace(\"name\"" : "MATCH";
  const std::string inEngine = onServer() ? "replace(\"code\"" : "instr(kvd_upper(\"CODE\")";
  for (const auto& [filter, part] : {std::pair{kFilters[0], byIndex}, std::pair{kFilters[10], inEngine}}) {
    StatementCounter through(searched.file, {part});
    EXPECT_FALSE(Read(searchedView, searched, filter, "UPPER(PER:NAME)", true).empty());
    EXPECT_GT(through.count(), 0) << filter;
  }
}

// On a server a search's statement is planned for its pattern at every run: a plan kept
// for any pattern (what a prepared statement gets after a few runs) would walk the key's
// index through every record for a text no record holds instead of asking the index.
class ServerSearchIndex : public SearchIndex {};

TEST_P(ServerSearchIndex, AServersSearchStatementIsNeverPreparedForAnyPattern) {
  for (int run = 0; run < 8; ++run) {
    EXPECT_FALSE(
        Read(searchedView, searched, "INSTRING('ANN',UPPER(PER:NAME),1,1) <> 0", "UPPER(PER:NAME)", true).empty());
  }
  EXPECT_TRUE(
      Read(searchedView, searched, "INSTRING('XYZ',UPPER(PER:NAME),1,1) <> 0", "UPPER(PER:NAME)", true).empty());
  PGconn* conn = qor::storage::PgEngineOf(qor::storage::StateOf(searched.file)).connection().handle();
  PGresult* kept =
      PQexec(conn, "SELECT count(*) FILTER (WHERE statement LIKE '% LIKE $%'), count(*) FROM pg_prepared_statements");
  ASSERT_EQ(PQresultStatus(kept), PGRES_TUPLES_OK) << PQresultErrorMessage(kept);
  EXPECT_STREQ(PQgetvalue(kept, 0, 0), "0") << "a statement with a LIKE pattern was prepared";
  EXPECT_STRNE(PQgetvalue(kept, 0, 1), "0") << "the other statements are prepared as before";
  PQclear(kept);
}

// Comparisons that ignore case fold as the key orders names (Á with A, Ö with O, ß as SS),
// one fold for bounds, equality, prefixes and texts anywhere alike: a query agrees with the
// list's order, through the index or without it.
TEST_P(SearchIndex, ComparisonsThatIgnoreCaseFoldAsTheKeyOrdersNames) {
  struct Case {
    const char* filter;
    std::vector<std::string> codes;  // in the key's order
  };
  const Case cases[] = {
      {"(UPPER(PER:NAME) < 'B')", {"v2", "v1", "a2", "a4", "a3", "a1"}},
      {"(UPPER(PER:NAME) <= 'BJORN')", {"v2", "v1", "a2", "a4", "a3", "a1", "b1"}},
      {"(UPPER(PER:NAME) > 'Y')", {"z1"}},
      {"(UPPER(PER:NAME) >= 'O') AND (UPPER(PER:NAME) < 'P')", {"o1", "o2"}},
      {"(UPPER(PER:NAME) > 'GROSSKOPFMAN') AND (UPPER(PER:NAME) < 'H')", {"g2"}},
      {"(UPPER(PER:NAME) = 'STRAUSS')", {"x2", "x1"}},
      {"(SUB(UPPER(PER:NAME),1,3) = 'ALV')", {"v2", "v1"}},
      {"(INSTRING('ALV',UPPER(PER:NAME),1,1) <> 0)", {"v2", "v1"}},
      {"(INSTRING('RAUSS',UPPER(PER:NAME),1,1) <> 0)", {"x2", "x1"}},
      {"(INSTRING('rau\xDF',PER:NAME,1,1) <> 0)", {"x1"}},
      // A text that is not folded is never in a folded field.
      {"(INSTRING('\xC1LV',UPPER(PER:NAME),1,1) <> 0)", {}},
  };
  for (const Case& c : cases) {
    for (auto [people, view] : {std::pair{&searched, &searchedView}, std::pair{&plain, &plainView}}) {
      SCOPED_TRACE(std::string(c.filter) + (people == &searched ? " searched" : " plain"));
      std::vector<std::string> codes;
      for (const std::string& read : Read(*view, *people, c.filter, "UPPER(PER:NAME)", true))
        codes.push_back(read.substr(read.find('/') + 1));
      EXPECT_EQ(codes, c.codes);
    }
  }
}

// A bound on a key that ignores case narrows the read to the key's range (exact still: the
// filter is judged on every record read).
TEST_P(SearchIndex, ABoundOnAKeyThatIgnoresCaseReadsOnlyItsRange) {
  const std::string column = qor::storage::Quoted(qor::storage::StateOf(plain.file).schema.keys[0].column);
  StatementCounter bounded(plain.file, {column + " >= ?", column + " <= ?"});
  EXPECT_EQ(Read(plainView, plain, "(UPPER(PER:NAME) >= 'O') AND (UPPER(PER:NAME) < 'P')", "UPPER(PER:NAME)", true),
            (std::vector<std::string>{"O'Brien/o1", "\326berg/o2"}));
  EXPECT_GT(bounded.count(), 0);
}

// A prefix of the key's own folded text is read through the key's range alone: the range
// holds exactly its records, where the search index would find every record holding the
// text anywhere, to be sorted by the key.
TEST_P(SearchIndex, APrefixOfTheKeysTextReadsTheKeysRangeNotTheSearchIndex) {
  const std::string column = qor::storage::Quoted(qor::storage::StateOf(searched.file).schema.keys[0].column);
  const std::string prefix = "SUB(UPPER(PER:NAME),1,3) = 'OBE'";
  // One counter at a time: each traces the connection's statements.
  for (const auto& [parts, read] :
       {std::pair{std::vector<std::string>{column + " >= ?", column + " <= ?"}, true},
        std::pair{std::vector<std::string>{onServer() ? "replace(\"name\"" : "MATCH"}, false}}) {
    StatementCounter through(searched.file, parts);
    EXPECT_EQ(Read(searchedView, searched, prefix, "UPPER(PER:NAME)", true), (std::vector<std::string>{"\326berg/o2"}));
    EXPECT_EQ(through.count() > 0, read) << parts[0];
  }
}

TEST_P(SearchIndex, ReadsWhatThePlainFilterReadsAfterEveryKindOfWrite) {
  ExpectSameAsPlain("as made");
  OnBoth([](PersonFile& people) {
    ADD_PERSON(people, "Susanna", "Vienne", 40, "n1");
    people.setAtCode("h1");  // Hannah moves to Cannes and is called Johanna
    qor::FILE_NEXT(people.file);
    people.set("Johanna", "Cannes", 30, "h1");
    qor::FILE_PUTf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    people.setAtCode("a2");
    qor::FILE_NEXT(people.file);
    qor::FILE_DELETE(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  });
  ExpectSameAsPlain("after an add, a change and a delete");
  OnBoth([](PersonFile& people) {
    qor::LOGOUT(2, &people.file);
    ADD_PERSON(people, "Anneliese", "Bonn", 50, "r1");
    people.setAtCode("j2");
    qor::FILE_NEXT(people.file);
    qor::FILE_DELETE(people.file);
    qor::ROLLBACK();
  });
  ExpectSameAsPlain("after a transaction rolled back");
}

TEST_P(SearchIndex, ATransactionOverBothFilesKeepsTheIndexInStep) {
  // One transaction carries both files (on this machine one file attached to the other's
  // connection), and the search index follows the writes made through it.
  for (PersonFile* people : {&searched, &plain}) qor::FILE_SET_PROPERTY(people->file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  OnBoth([](PersonFile& people) {
    ADD_PERSON(people, "Annette", "Bonn", 33, "t1");
    people.setAtCode("m1");
    qor::FILE_NEXT(people.file);
    people.set("Manning", "Cannes", 34, "m1");
    qor::FILE_PUTf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    people.setAtCode("a4");
    qor::FILE_NEXT(people.file);
    qor::FILE_DELETE(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  });
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  ExpectSameAsPlain("after a transaction over both files");
  qor::FILE_CLOSE(searched.file);
  EXPECT_TRUE(qor::FILE_CHECK(searched.file).sound());
}

TEST_P(SearchIndex, ReadsWhatThePlainFilterReadsAfterAWriterDied) {
  // A station adds and changes many records in a transaction and dies before it commits.
  for (PersonFile* people : {&searched, &plain}) {
    const pid_t writer = ::fork();
    if (writer == 0) {
      PersonFile station(people->file.name(), false, kSearched);
      qor::FILE_SEND(station.file, "CACHE=1");
      qor::FILE_OPEN(station.file, qor::OpenMode::ReadWriteShared);
      qor::LOGOUT(2, &station.file);
      for (int n = 0; n < 2000; ++n) station.add("Hanna" + std::to_string(n), "Annaberg", n, "w" + std::to_string(n));
      station.setAtCode("s1");
      qor::FILE_NEXT(station.file);
      station.set("Annabel", "York", 26, "s1");
      qor::FILE_PUTf(station.file);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
  }
  for (PersonFile* people : {&searched, &plain}) {
    qor::FILE_CLOSE(people->file);
    qor::FILE_OPEN(people->file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  qor::FILE_OPEN(searchedView, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_OPEN(plainView, qor::OpenMode::ReadWriteDenyWrite);
  ExpectSameAsPlain("after the writer died");
  qor::FILE_CLOSE(searched.file);
  EXPECT_TRUE(qor::FILE_CHECK(searched.file).sound());
}

TEST_P(SearchIndex, AFieldGetsAndLosesItsIndexAndReadsTheSameEitherWay) {
  for (PersonFile* people : {&searched, &plain}) qor::FILE_CLOSE(people->file);
  qor::FILE_SET_SEARCH(searched.file, 5, true);  // CODE
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SET_SEARCH(searched.file, 2, false);  // CITY
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_SET_SEARCH(searched.file, 3, true);  // AGE, a number
  ExpectError(90, "PER:AGE is not a text field");
  EXPECT_TRUE(qor::FILE_CHECK(searched.file).sound());
  for (PersonFile* people : {&searched, &plain}) qor::FILE_OPEN(people->file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::FILE_SEARCH_FIELDS(searched.file), (std::vector<int>{1, 5}));
  qor::FILE_OPEN(searchedView, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_OPEN(plainView, qor::OpenMode::ReadWriteDenyWrite);
  ExpectSameAsPlain("with CODE searched instead of CITY");
}

// A file of the format before the index held folded texts: its index (over the texts as
// they are) is not used, so reads stay exact; it is not written; a rebuild makes the index
// anew, folded, and brings the file up to date.
TEST_P(SearchIndex, AFileOfTheFormatBeforeFoldedTextsIsReadExactlyAndBroughtUpToDate) {
  qor::FILE_CLOSE(searched.file);
  const std::string name = "searched.kvd";
  const std::string declaration =
      onServer() ? qor::storage::Quoted(name + "#declaration") : std::string("kvd_declaration");
  ASSERT_EQ(place.sql(name, "UPDATE " + declaration + " SET text = 'format 3' WHERE line = 0"), "");
  const std::string index = qor::storage::Quoted(name + "#s_name");
  if (onServer()) {
    // An index over another fold of the field, as an earlier version made one.
    ASSERT_EQ(place.sql(name, "DROP INDEX " + index + "; CREATE INDEX " + index +
                                  " ON {records} USING gin ((upper(name)) gin_trgm_ops)"),
              "");
  } else {
    // Format 3's table: over the records' own texts, which SQLite's trigrams fold by case only.
    ASSERT_EQ(place.sql(name,
                        "PRAGMA user_version = 3; DROP TABLE kvd_search_NAME; "
                        "CREATE VIRTUAL TABLE kvd_search_NAME USING fts5(\"NAME\", content='records', "
                        "content_rowid='kvd_id', tokenize='trigram', columnsize=0); "
                        "INSERT INTO kvd_search_NAME(kvd_search_NAME) VALUES('rebuild')"),
              "");
  }
  const char* const alv = "INSTRING('ALV',UPPER(PER:NAME),1,1) <> 0";
  const std::vector<std::string> found{"alvarado/v2", "\xC1lvarez/v1"};
  qor::FILE_OPEN(searched.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_FORMAT(searched.file).substr(0, 3), "3, ");
  qor::FILE_OPEN(searchedView, qor::OpenMode::ReadWriteDenyWrite);
  {
    StatementCounter throughIndex(searched.file, {"MATCH"});
    EXPECT_EQ(Read(searchedView, searched, alv, "UPPER(PER:NAME)", true), found);
    EXPECT_EQ(throughIndex.count(), 0);
  }
  qor::FILE_CLOSE(searched.file);
  qor::FILE_OPEN(searched.file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::ERRCODE(), qor::err::InvalidKeyFile) << qor::FILEERRORMSG();
  qor::FILE_CLOSE(searched.file);

  qor::FILE_BUILDf(searched.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_TRUE(qor::FILE_CHECK(searched.file).sound());
  if (onServer()) {
    EXPECT_NE(
        place.sql(name, "SELECT indexdef FROM pg_indexes WHERE indexname = '" + name + "#s_name'").find("replace("),
        std::string::npos);
  }
  qor::FILE_OPEN(searched.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_FORMAT(searched.file), std::to_string(qor::storage::kFormatVersion));
  qor::FILE_OPEN(searchedView, qor::OpenMode::ReadWriteDenyWrite);
  StatementCounter throughIndex(searched.file, {onServer() ? "replace(\"name\"" : "MATCH"});
  EXPECT_EQ(Read(searchedView, searched, alv, "UPPER(PER:NAME)", true), found);
  EXPECT_GT(throughIndex.count(), 0);
  EXPECT_EQ(qor::FILE_SEARCH_FIELDS(searched.file), kSearched);
}

ON_BOTH_ENGINES(SearchIndex);
ON_SERVER_ONLY(ServerSearchIndex);

// An index that another program put out of step with the records.
class SearchIndexDamage : public SearchIndex {};

TEST_P(SearchIndexDamage, IsFoundByTheCheckAndMendedByARebuild) {
  for (PersonFile* people : {&searched, &plain}) qor::FILE_CLOSE(people->file);
  const std::string path = searched.file.name();
  // The index forgets Hannah.
  EXPECT_EQ(Sql(path,
                "INSERT INTO kvd_search_NAME(kvd_search_NAME, rowid, NAME) "
                "SELECT 'delete', kvd_id, NAME FROM records WHERE CODE = 'h1'"),
            "");
  qor::FileCheckReport report = qor::FILE_CHECK(searched.file);
  ASSERT_TRUE(report.readable) << qor::FILEERRORMSG();
  EXPECT_TRUE(report.keysDamaged);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_NE(report.problems.front().find("the search index of PER:NAME is out of step"), std::string::npos)
      << report.problems.front();
  qor::FILE_BUILDf(searched.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_TRUE(qor::FILE_CHECK(searched.file).sound());
  for (PersonFile* people : {&searched, &plain}) qor::FILE_OPEN(people->file, qor::OpenMode::ReadWriteShared);
  qor::FILE_OPEN(searchedView, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_OPEN(plainView, qor::OpenMode::ReadWriteDenyWrite);
  ExpectSameAsPlain("after the rebuild");
}

TEST_P(SearchIndexDamage, AnObjectBesideTheIndexIsRefused) {
  qor::FILE_CLOSE(searched.file);
  const std::string path = searched.file.name();
  EXPECT_EQ(Sql(path, "CREATE TABLE kvd_search_NAME_extra(x)"), "");
  qor::FILE_OPEN(searched.file, qor::OpenMode::ReadWriteShared);
  ExpectError(90, "kvd_search_NAME_extra");
}

ON_SQLITE_ONLY(SearchIndexDamage);

// The search index kept by a file on this machine, as SQLite reads it.
class SqliteSearchIndex : public SearchIndex {
 protected:
  // The pages of the database the file's connection has read since the last call.
  static int PagesRead(qor::File& file) {
    sqlite3* db = dynamic_cast<qor::storage::SqliteConnection&>(qor::storage::StateOf(file).conn()).handle();
    int hits = 0, misses = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 1);
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
    return hits + misses;
  }
};

// Adding one record at a time in a transaction reads a few pages more for the search index,
// not each search table's structure anew for every add (as it did while the index was
// written by a statement that could write many rows: SQLite opened a statement savepoint
// for it, at which FTS5 syncs its tables).
TEST_P(SqliteSearchIndex, AnAddInATransactionReadsFewPagesForTheIndex) {
  constexpr int kAdds = 40;
  std::map<PersonFile*, int> pages;
  OnBoth([&](PersonFile& people) {
    qor::LOGOUT(2, &people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    ADD_PERSON(people, "Annette", "Bonn", 33, "t0");  // the transaction's first write
    PagesRead(people.file);
    for (int n = 1; n <= kAdds; ++n)
      ADD_PERSON(people, "Annette" + std::to_string(n), "Bonn", n, "t" + std::to_string(n));
    pages[&people] = PagesRead(people.file);
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  });
  EXPECT_LE(pages[&searched], pages[&plain] + kAdds * 2 * static_cast<int>(kSearched.size()))
      << "pages read by " << kAdds << " adds with the index, " << pages[&plain] << " without";
  ExpectSameAsPlain("after adds in a transaction");
  qor::FILE_CLOSE(searched.file);
  EXPECT_TRUE(qor::FILE_CHECK(searched.file).sound());
}

ON_SQLITE_ONLY(SqliteSearchIndex);

}  // namespace
