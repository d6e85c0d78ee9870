// The version of a file's format, kept in the file on both engines: a new file carries this
// version; a file of an earlier one is read, refused for writing and brought up to date by
// rebuilding its keys, its records unchanged; a file of a later one is refused.
#include "platform/storage/file_format.h"

#include "platform/storage/file_check.h"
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
  // What the previous releases made: no format line, and on this machine format 1 in the header.
  void MakeEarlierFormat() {
    ASSERT_EQ(place.sql("format.kvd", "DELETE FROM " + declarationTable() + " WHERE line = 0"), "");
    if (!onServer()) {
      ASSERT_EQ(place.sql("format.kvd", "PRAGMA user_version = 1"), "");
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
  qor::FILE_OPEN(people.file, 0x40);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_FORMAT(people.file), std::to_string(kFormatVersion));
  qor::FILE_CLOSE(people.file);
  EXPECT_TRUE(qor::FILE_CHECK(people.file).sound());
}

TEST_P(FileFormat, AFileOfAnEarlierFormatIsReadNamedAndBroughtUpToDate) {
  MakeEarlierFormat();
  const std::string before = records();
  const std::string earlier =
      "made by an earlier version of Quillet; `kvd check --repair` brings it up to date, its records unchanged";

  qor::FILE_OPEN(people.file, 0x40);  // read as it is
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  EXPECT_EQ(qor::FILE_FORMAT(people.file), "1, " + earlier);
  EXPECT_EQ(qor::RECORDS(people.file), 5);
  qor::FILE_CLOSE(people.file);

  qor::FILE_OPEN(people.file, 0x42);  // not written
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
  qor::FILE_OPEN(people.file, 0x42);
  EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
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
    for (int mode : {0x40, 0x42}) {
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

ON_BOTH_ENGINES(FileFormat);

}  // namespace
