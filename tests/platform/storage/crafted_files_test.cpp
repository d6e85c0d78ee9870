// Files that other programs changed or crafted with SQLite itself: objects the driver did
// not make, columns that are not the declared ones, key indexes that are not unique, and
// writes that go around the driver. None of them is read as though it were sound.
#include <sys/stat.h>

#include <algorithm>

#include "platform/storage/file_check.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

class CraftedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateAndOpen(people);
    for (int i = 0; i < 5; ++i) ADD_PERSON(people, "Name" + std::to_string(i), "Town", 20 + i, "C" + std::to_string(i));
    qor::FILE_CLOSE(people.file);
  }
  // Opens for writing and reads every record by name; the error code of the open, or of
  // the first read that failed; 0 when all five were read.
  int OpenAndReadAll() {
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    if (qor::ERRCODE() != 0) return qor::ERRCODE();
    qor::FILE_SETk(people.byName());
    int read = 0;
    for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) ++read;
    const int code = qor::ERRCODE() == qor::err::NoRecord && read == 5 ? 0 : qor::ERRCODE();
    qor::FILE_CLOSE(people.file);
    return code;
  }
  TempFolder dir;
  std::string path = dir.file("crafted.kvd");
  PersonFile people{path};
};

// What another program did to the file (past its guard), and what the driver says.
struct Craft {
  const char* name;
  const char* sql;
  int code;             // of FILE_OPEN
  const char* message;  // part of FILEERRORMSG()
};

const Craft kCrafts[] = {
    {"PlantedTrigger",
     "CREATE TABLE spy(x); CREATE TRIGGER evil AFTER INSERT ON records BEGIN INSERT INTO spy VALUES(new.NAME); END", 90,
     "the file holds a table \"spy\" that its driver did not make"},
    {"PlantedTriggerAlone", "CREATE TRIGGER evil AFTER UPDATE ON records BEGIN DELETE FROM records; END", 90,
     "the file holds a trigger \"evil\" that its driver did not make"},
    {"PlantedView", "CREATE VIEW everyone AS SELECT * FROM records", 90,
     "the file holds a view \"everyone\" that its driver did not make"},
    {"ExtraIndex", "CREATE INDEX by_age ON records(AGE)", 90,
     "the file holds an index \"by_age\" that its driver did not make"},
    {"RenamedColumn", "ALTER TABLE records RENAME COLUMN CITY TO TOWN", 90, "the records table has no column CITY"},
    {"DroppedColumn", "ALTER TABLE records DROP COLUMN SCORE", 90, "the records table has no column SCORE"},
    {"AddedColumn", "ALTER TABLE records ADD COLUMN extra TEXT", 90,
     "the records table has a column extra that is not declared"},
    {"PartialIndex",
     "DROP INDEX kvd_index_BY_NAME; CREATE UNIQUE INDEX kvd_index_BY_NAME ON records(kvd_key_BY_NAME) WHERE kvd_id < 3",
     46, "the index \"kvd_index_BY_NAME\" is not as its driver made it"},
    {"IndexThatAllowsEqualValues",
     "DROP INDEX kvd_index_BY_NAME; CREATE INDEX kvd_index_BY_NAME ON records(kvd_key_BY_NAME); "
     "UPDATE records SET kvd_key_BY_NAME = (SELECT kvd_key_BY_NAME FROM records WHERE kvd_id = 1)",
     46, "the index \"kvd_index_BY_NAME\" is not as its driver made it"},
    {"MissingIndex", "DROP INDEX kvd_index_BY_CODE", 46, "the file has no index \"kvd_index_BY_CODE\""},
    {"GuardRemovedToWrite",
     "DROP TRIGGER kvd_guard_records_update; UPDATE records SET NAME = 'Aardvark' WHERE kvd_id = 5", 46,
     "the file has no trigger \"kvd_guard_records_update\""},
};

class CraftedFile : public CraftedFiles, public ::testing::WithParamInterface<Craft> {};

TEST_P(CraftedFile, IsRefusedAtOpenAndByCheckNamingWhatIsWrong) {
  const Craft& craft = GetParam();
  ASSERT_EQ(Sql(path, craft.sql), "");
  EXPECT_EQ(OpenAndReadAll(), craft.code) << qor::FILEERRORMSG();
  EXPECT_NE(qor::FILEERRORMSG().find(craft.message), std::string::npos) << qor::FILEERRORMSG();

  const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
  ASSERT_TRUE(report.readable) << qor::FILEERRORMSG();
  EXPECT_FALSE(report.sound());
  ASSERT_FALSE(report.problems.empty());
  EXPECT_NE(report.problems.front().find(craft.message), std::string::npos) << report.problems.front();
  EXPECT_EQ(report.keysDamaged, craft.code == 46);
  EXPECT_EQ(report.recordsDamaged, craft.code == 90);

  // What rebuilding the keys repairs, it repairs whole: every record by its fields again.
  qor::FILE_BUILDf(people.file);
  if (craft.code == 90) {
    EXPECT_EQ(qor::ERRCODE(), 90);
    return;
  }
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(OpenAndReadAll(), 0) << qor::FILEERRORMSG();
  EXPECT_TRUE(qor::FILE_CHECK(people.file).sound());
  EXPECT_NE(Sql(path, "SELECT name FROM sqlite_schema WHERE name = 'kvd_guard_records_update'"), "");
}

INSTANTIATE_TEST_SUITE_P(Crafts, CraftedFile, ::testing::ValuesIn(kCrafts),
                         [](const ::testing::TestParamInfo<Craft>& param) { return std::string(param.param.name); });

// SQLite's own answer to `sql` run by a program that does not go around the guard.
std::string PlainSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* error = nullptr;
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string out = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  return out;
}

TEST_F(CraftedFiles, OtherProgramsReadButCannotWrite) {
  const std::string refused =
      "this data file is written only through its KORVANTE driver (kvd, Quillet): a change made otherwise "
      "would put its keys out of step with its records";
  for (const char* write : {"UPDATE records SET NAME = 'Zed' WHERE kvd_id = 1",
                            "INSERT INTO records(kvd_id, NAME, kvd_key_BY_NAME, kvd_key_BY_CODE, kvd_key_BY_CITY_AGE) "
                            "VALUES(99, 'X', x'00', x'01', x'02')",
                            "DELETE FROM records", "UPDATE kvd_declaration SET text = 'x'"}) {
    EXPECT_EQ(PlainSql(path, write), refused) << write;
  }
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM records"), "5\n");
  EXPECT_EQ(OpenAndReadAll(), 0) << qor::FILEERRORMSG();
}

TEST_F(CraftedFiles, NothingStoredInTheFileRunsOnTheDriversConnections) {
  // Even a trigger the open would refuse does not fire on the driver's writes: open the
  // file before it is planted, then write.
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0);
  Sql(path,
      "CREATE TABLE spy(x); CREATE TRIGGER evil AFTER INSERT ON records BEGIN INSERT INTO spy VALUES(new.NAME); END");
  ADD_PERSON(people, "Secret", "Town", 1, "S1");
  qor::FILE_CLOSE(people.file);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM spy"), "0\n");
}

}  // namespace

namespace {

TEST_F(CraftedFiles, ValuesThatFitNoFieldAreReadAsBlankOrZeroAndNamed) {
  // Values another program stored, each in the field of record 1 it fits least.
  const struct {
    const char* column;
    const char* value;
    int field;
    const char* reason;
  } cases[] = {
      {"BORN", "4295047296", 4, "holds 4295047296, outside a day number (-2147483648 to 2147483647)"},
      {"BORN", "2.5", 4, "holds a real where a date belongs"},
      {"BORN", "'soon'", 4, "holds a text where a date belongs"},
      {"AGE", "-2147483649", 3, "holds -2147483649, outside its range (-2147483648 to 2147483647)"},
      {"AGE", "x'00'", 3, "holds a blob where an integer belongs"},
      {"SCORE", "'high'", 6, "holds a text where a real belongs"},
      {"NAME", "'Nul' || char(0) || 'Inside'", 1, "holds a text with a NUL inside"},
      {"CODE", "x'4142'", 5, "holds a blob where a text belongs"},
      {"NAME", "CAST(x'41FF42' AS TEXT)", 1, "holds a text that is not UTF-8"},
      {"BORN", "-657433", 4, "holds -657433, a day outside the years 1 to 9999 (-657432 to 2994626)"},
      {"BORN", "2994627", 4, "holds 2994627, a day outside the years 1 to 9999 (-657432 to 2994626)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.value);
    Sql(path, "UPDATE records SET " + std::string(c.column) + " = " + c.value + " WHERE kvd_id = 1");
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    std::memset(static_cast<void*>(&people.record), 'x', sizeof people.record);
    qor::FILE_GETfl(people.file, 1);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(qor::FILE_UNFIT_FIELDS(people.file), std::vector<int>{c.field});
    EXPECT_EQ(qor::FILE_UNFIT_REASON(people.file, c.field), c.reason);
    const qor::FieldRef field = people.file.layout().ref(&people.record, c.field);
    if (field.isText()) {
      EXPECT_EQ(qor::TrimRight(field.text()), "");
    } else {
      EXPECT_EQ(field.integer(), 0);
    }
    const int age = people.record.AGE;      // a member of a packed record: no reference to it
    EXPECT_EQ(age, c.field == 3 ? 0 : 20);  // the other fields read as they are
    qor::FILE_GETfl(people.file, 2);
    EXPECT_TRUE(qor::FILE_UNFIT_FIELDS(people.file).empty());
    qor::FILE_CLOSE(people.file);
    const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
    const std::string named = std::string("record 1: PER:") + c.column + " " + c.reason;
    EXPECT_EQ(std::count_if(report.problems.begin(), report.problems.end(),
                            [&](const std::string& problem) { return problem.find(named) != std::string::npos; }),
              1)
        << (report.problems.empty() ? "" : report.problems[0]);
    Sql(path, "UPDATE records SET AGE = 20, BORN = 7300, SCORE = 0, NAME = 'Name0', CODE = 'C0' WHERE kvd_id = 1");
  }
}

}  // namespace
