// The version of a file's format, kept in the file on both engines: a new file carries this
// version; a file of an earlier one is read, refused for writing and brought up to date by
// rebuilding its keys, its records unchanged; a file of a later one is refused.
#include "platform/storage/file_format.h"

#include <sstream>

#include "platform/storage/file_check.h"
#include "platform/storage/key_codec.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;
using qor::storage::kFormatVersion;

class FileFormat : public EngineTest {
 protected:
  void SetUp() override { MakeClosedFile(people, 5); }
  // The file's declaration table as raw SQL names it.
  std::string declarationTable() const {
    return onServer() ? qor::storage::Quoted("format.kvd#declaration") : std::string("kvd_declaration");
  }
  std::string formatLine() {
    return place.sql("format.kvd", "SELECT text FROM " + declarationTable() + " WHERE line = 0");
  }
  // What the previous releases made: no format line, on this machine format 1 in the
  // header, and the key that ignores case in its earlier collation (the text upper-cased
  // byte by byte, padded to 12, then the record number).
  void MakeEarlierFormat() {
    ASSERT_EQ(place.sql("format.kvd", "DELETE FROM " + declarationTable() + " WHERE line = 0"), "");
    const std::string rows = place.sql("format.kvd", "SELECT kvd_id, name FROM {records}");
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);) {
      const std::int64_t id = std::stoll(line.substr(0, line.find('|')));
      std::string key = qor::Upper(qor::Utf8ToCp1252(line.substr(line.find('|') + 1)));
      key.resize(12, ' ');
      qor::storage::AppendRecordNumber(key, id);
      const std::string hex = qor::storage::ToHex(key);
      const std::string blob = onServer() ? "'\\x" + hex + "'::bytea" : "X'" + hex + "'";
      ASSERT_EQ(place.sql("format.kvd",
                          "UPDATE {records} SET kvd_key_by_name = " + blob + " WHERE kvd_id = " + std::to_string(id)),
                "");
    }
    if (!onServer()) {
      // The first releases also made keys that allow duplicates a plain index, and no guards.
      ASSERT_EQ(place.sql("format.kvd",
                          "PRAGMA user_version = 1; DROP INDEX kvd_index_BY_CITY_AGE; "
                          "CREATE INDEX kvd_index_BY_CITY_AGE ON records(kvd_key_BY_CITY_AGE); "
                          "DROP TRIGGER kvd_guard_records_insert; DROP TRIGGER kvd_guard_declaration_update"),
                "");
    }
  }
  // Every record as stored, in record-number order.
  std::string records() {
    return place.sql("format.kvd",
                     "SELECT kvd_id, kvd_version, name, city, age, born, code, score FROM {records} "
                     "ORDER BY kvd_id");
  }
  std::string path = place.file("format.kvd");
  PersonFile people{path};
};

TEST_P(FileFormat, ANewFileCarriesThisFormat) {
  EXPECT_EQ(formatLine(), "format " + std::to_string(kFormatVersion) + "\n");
  if (!onServer()) {
    EXPECT_EQ(place.sql("format.kvd", "PRAGMA user_version"), std::to_string(kFormatVersion) + "\n");
  }
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_FORMAT(people.file), std::to_string(kFormatVersion));
  qor::FILE_CLOSE(people.file);
  EXPECT_TRUE(qor::FILE_CHECK(people.file).sound());
}

// The names of the file in the order of its key that ignores case.
std::vector<std::string> NamesByName(PersonFile& people) {
  std::vector<std::string> names;
  qor::FILE_SETk(people.byName());
  for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file))
    names.emplace_back(qor::TrimRight(std::string(people.record.NAME, sizeof people.record.NAME)));
  return names;
}

TEST_P(FileFormat, AFileOfAnEarlierFormatIsReadNamedAndBroughtUpToDate) {
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  ADD_PERSON(people, "\304bel", "C", 1, "X");  // Äbel: after Z once, with the A's now
  qor::FILE_CLOSE(people.file);
  MakeEarlierFormat();
  const std::string before = records();
  const std::string earlier =
      "made by an earlier version of Quillet; `kvd check --repair` brings it up to date, its records unchanged";

  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);  // read as it is
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_FORMAT(people.file), "1, " + earlier);
  EXPECT_EQ(qor::RECORDS(people.file), 6);
  const std::vector<std::string> earlierOrder{"Name0", "Name1", "Name2", "Name3", "Name4", "\304bel"};
  EXPECT_EQ(NamesByName(people), earlierOrder);
  qor::FILE_CLOSE(people.file);

  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);  // not written
  ExpectError(qor::err::InvalidKeyFile, "was " + earlier);
  qor::FILE_CLOSE(people.file);

  qor::FileCheckReport report = qor::FILE_CHECK(people.file);
  ASSERT_TRUE(report.readable) << qor::FILEERRORMSG();
  EXPECT_TRUE(report.keysDamaged);
  EXPECT_FALSE(report.recordsDamaged);
  EXPECT_EQ(report.problems, std::vector<std::string>{earlier});

  qor::FILE_BUILDf(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(formatLine(), "format " + std::to_string(kFormatVersion) + "\n");
  if (!onServer()) {
    EXPECT_EQ(place.sql("format.kvd", "PRAGMA user_version"), std::to_string(kFormatVersion) + "\n");
  }
  EXPECT_EQ(records(), before);
  EXPECT_TRUE(qor::FILE_CHECK(people.file).sound());
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  const std::vector<std::string> readersOrder{"\304bel", "Name0", "Name1", "Name2", "Name3", "Name4"};
  EXPECT_EQ(NamesByName(people), readersOrder);
  qor::FILE_CLOSE(people.file);
}

TEST_P(FileFormat, AFileOfALaterOrUnknownFormatIsRefused) {
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"format " + std::to_string(kFormatVersion + 1),
       "was made by a later version of Quillet (file format " + std::to_string(kFormatVersion + 1)},
      {"format two", "names a file format that this version of Quillet does not know: \"format two\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(place.sql("format.kvd", "UPDATE " + declarationTable() + " SET text = '" + c.line + "' WHERE line = 0"),
              "");
    for (const qor::OpenMode mode : {qor::OpenMode::ReadShared, qor::OpenMode::ReadWriteShared}) {
      qor::FILE_OPEN(people.file, mode);
      ExpectError(90, c.message);
      qor::FILE_CLOSE(people.file);
    }
    EXPECT_FALSE(qor::FILE_CHECK(people.file).readable);
    ExpectError(90, c.message);
    qor::FILE_BUILDf(people.file);  // never made into this version's file
    ExpectError(90, c.message);
    EXPECT_EQ(formatLine(), c.line + "\n");
  }
}

// The header's stamps of a file on this machine: lost by a copy that SQLite rebuilt from
// its text form (sqlite3's .dump), or written by another program.
class SqliteFileFormat : public FileFormat {};

TEST_P(SqliteFileFormat, AHeaderWithoutItsStampsIsNamedAndStampedAgainByARebuild) {
  const std::string version = std::to_string(kFormatVersion);
  const struct {
    const char* pragmas;
    std::string problem;
  } cases[] = {
      {"PRAGMA application_id = 0; PRAGMA user_version = 0",
       "its header lacks the stamps of a data file (application_id and user_version), as a copy restored from "
       "sqlite3's .dump does"},
      {"PRAGMA application_id = 0", "its header lacks the application_id of a data file"},
      {"PRAGMA user_version = 99", "its header's user_version says format 99 where its declaration says " + version},
  };
  const std::string before = records();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pragmas);
    ASSERT_EQ(place.sql("format.kvd", c.pragmas), "");
    for (const qor::OpenMode mode : {qor::OpenMode::ReadShared, qor::OpenMode::ReadWriteShared}) {
      qor::FILE_OPEN(people.file, mode);
      ExpectError(qor::err::InvalidKeyFile, c.problem + "; `kvd check --repair` stamps it again");
      qor::FILE_CLOSE(people.file);
    }
    const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
    ASSERT_TRUE(report.readable) << qor::FILEERRORMSG();
    EXPECT_EQ(report.problems, std::vector<std::string>{c.problem + " (a rebuild stamps it again)"});
    EXPECT_TRUE(report.keysDamaged);
    qor::FILE_BUILDf(people.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(place.sql("format.kvd", "PRAGMA application_id; PRAGMA user_version"),
              std::to_string(qor::storage::kApplicationId) + "\n" + version + "\n");
    EXPECT_EQ(records(), before);
    qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_CLOSE(people.file);
  }
  // Stamps of another program: not a data file, whatever its tables.
  ASSERT_EQ(place.sql("format.kvd", "PRAGMA application_id = 7"), "");
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ExpectError(90, "was not made by the KORVANTE driver");
  EXPECT_FALSE(qor::FILE_CHECK(people.file).readable);
}

ON_BOTH_ENGINES(FileFormat);
ON_SQLITE_ONLY(SqliteFileFormat);

}  // namespace
