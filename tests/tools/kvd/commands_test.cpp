// The subcommands on real data files, in temporary folders and on the test server, called
// in-process.
#include "tools/kvd/commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <tuple>

#include "kvd_test_support.h"
#include "platform/storage/file_format.h"
#include "tests/support/answer_dropping_proxy.h"
#include "tests/support/engine_place.h"

namespace kvd {
namespace {

using qor::testing::Engine;
using testing::CapturedConsole;
using testing::ReadFile;
using testing::RecordsOf;
using testing::TempFolder;
using testing::WriteFile;

// Tricky values: quotes, commas, line breaks, accented letters, names of exactly 20
// characters, empty fields, zero dates, both date forms, columns in another order and
// some left out, a byte-order mark.
const char* const kTrickyCsv =
    "\357\273\277fname,DAT:LNAME,ADD1,CITYFROM,ZIPFROM,COUNTRYFROM,SEX,LA_DATE,entered_date\r\n"
    "Zoë,O'Brien,\"9 \"\"Quoted\"\" St, Apt 4\",Coeur d'Alene,83814,United States,F,2021-03-04,\r\n"
    "\"Jean-Luc\",\"Müller-Lüdenscheidt\",\"Line one\nline two\",Köln,50667,Germany,M,,\r\n"
    "Abcdefghijklmnopqrst,Wolfeschlegelstein-h,\"\",\"\",\"\",\"\",,02/29/2000,1801-01-01\r\n"
    ",,,,,,,,\r\n"
    "José Luis,de la Cruz,\"Calle 5 de Mayo 12\",\"Ciudad de México\",06000,Mexico,M,12/31/9999,2000-01-01\r\n";

// The data files of a test on one engine; CSV files always in a temporary folder.
class KvdFiles : public ::testing::Test {
 protected:
  // The engine decides where place keeps the data files; the tests themselves stay the same for
  // both and ask onServer() where the expected result differs.
  explicit KvdFiles(Engine engine) : place(engine) {}
  bool onServer() const { return place.onServer(); }
  const TempFolder& folder() const { return place.folder(); }

  // Writes the text to in.csv, overwriting that of an earlier import in the same test, and imports
  // it. The final 0 sets no limit on the row messages, so tests can compare the complete error
  // output.
  int Import(const std::string& file, const std::string& csvText, bool skipBad = false) {
    const std::string csv = folder().file("in.csv");
    WriteFile(csv, csvText);
    return RunImport({file, csv, skipBad, 0}, io.console);
  }
  std::string Export(const std::string& file) {
    const std::string csv = folder().file("out.csv");
    // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value and
    // so cannot stand in a function that returns a string. After a failure the test goes on with
    // whatever out.csv holds.
    EXPECT_EQ(RunExport({file, csv}, io.console), kSuccess) << io.err.str();
    return ReadFile(csv);
  }
  // Runs SQL on data file `name` behind the driver's back, to damage it the way other
  // tools could ({records} stands for its table).
  void Tamper(const std::string& name, const std::string& sql) {
    const std::string said = place.sql(name, sql);
    EXPECT_EQ(said.find("error:"), std::string::npos) << said;
  }
  // Asks the engine and not the folder, since a table on a server leaves no file to look for. The
  // error must be empty, so that "could not tell" does not pass for "is not there".
  bool Exists(const std::string& file) {
    DataFileAccess access(file);
    std::string error;
    const bool found = access.exists(error);
    EXPECT_EQ(error, "");
    return found;
  }

  qor::testing::Place place;
  CapturedConsole io;
  // Must stay declared after place: members are initialised in the order of their declaration, and
  // this one calls place.
  std::string data = place.file("Data.kvd");
};

class CommandsTest : public KvdFiles, public ::testing::WithParamInterface<Engine> {
 protected:
  CommandsTest() : KvdFiles(GetParam()) {}
};

TEST_P(CommandsTest, CreateMakesAnEmptyFileAndReplacesOneOnlyWhenForced) {
  ASSERT_EQ(RunCreate({data, false}, io.console), kSuccess) << io.err.str();
  EXPECT_TRUE(RecordsOf(data).empty());
  // The numbers are the count of records and the seed. The five records give the next two calls
  // something to keep and something to replace.
  ASSERT_EQ(RunGenerate({data, 5, 1}, io.console), kSuccess);

  // Without force the refusal must leave the five records in place, which is why they are counted
  // after the message is checked.
  EXPECT_EQ(RunCreate({data, false}, io.console), kFailure);
  EXPECT_EQ(io.err.str(), "kvd: " + data + ": already exists (--force replaces it)\n");
  EXPECT_EQ(RecordsOf(data).size(), 5u);

  ASSERT_EQ(RunCreate({data, true}, io.console), kSuccess) << io.err.str();
  EXPECT_TRUE(RecordsOf(data).empty());
}

TEST_P(CommandsTest, ImportThenExportGivesBackTheSameRecordsByteForByte) {
  ASSERT_EQ(Import(data, kTrickyCsv), kSuccess) << io.err.str();
  EXPECT_NE(io.out.str().find("5 rows added"), std::string::npos) << io.out.str();
  const std::vector<std::string> first = RecordsOf(data);
  // Five, because the row of bare commas is a record too: all its fields are empty, but it is not
  // a blank line to be passed over.
  ASSERT_EQ(first.size(), 5u);

  // The first CSV cannot be compared with an export, as it has other columns, another order and
  // other date forms. So the export is imported into a second file, and both the records and the
  // second export must equal the first.
  const std::string exported = Export(data);
  const std::string copy = place.file("Copy.kvd");
  ASSERT_EQ(Import(copy, exported), kSuccess) << io.err.str();
  EXPECT_EQ(RecordsOf(copy), first);
  EXPECT_EQ(Export(copy), exported);
}

TEST_P(CommandsTest, ExportWritesEveryRecordInLastNameOrderWithAHeader) {
  ASSERT_EQ(Import(data, kTrickyCsv), kSuccess) << io.err.str();
  const std::string csv = Export(data);
  const std::string header =
      "\"DAT:LNAME\",\"DAT:FNAME\",\"DAT:ADD1\",\"DAT:CITYFROM\",\"DAT:STATEFROM\",\"DAT:ZIPFROM\","
      "\"DAT:COUNTRYFROM\",\"DAT:SEX\",\"DAT:LA_DATE\",\"DAT:ENTERED_DATE\"\r\n";
  // The header names all ten fields, also DAT:STATEFROM, which the imported CSV left out; its
  // values come out as empty strings in the rows below.
  ASSERT_EQ(csv.substr(0, header.size()), header);
  // Case is ignored in the order: the blank name first, then de la Cruz, Müller-..., O'Brien, Wolfe...
  const std::vector<std::string> expected = {
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n",
      "\"de la Cruz\",\"José Luis\",\"Calle 5 de Mayo 12\",\"Ciudad de México\",\"\",\"06000\",\"Mexico\",\"M\",\"9999-12-31\",\"2000-01-01\"\r\n",
      "\"Müller-Lüdenscheidt\",\"Jean-Luc\",\"Line one\nline two\",\"Köln\",\"\",\"50667\",\"Germany\",\"M\",\"\",\"\"\r\n",
      "\"O'Brien\",\"Zoë\",\"9 \"\"Quoted\"\" St, Apt 4\",\"Coeur d'Alene\",\"\",\"83814\",\"United States\",\"F\",\"2021-03-04\",\"\"\r\n",
      "\"Wolfeschlegelstein-h\",\"Abcdefghijklmnopqrst\",\"\",\"\",\"\",\"\",\"\",\"\",\"2000-02-29\",\"1801-01-01\"\r\n",
  };
  // The rows are joined into one text so that the comparison also fails on a row too many, a
  // missing one or a wrong order. The dates show the change of form: 02/29/2000 went in and
  // 2000-02-29 comes out.
  std::string rows;
  for (const auto& row : expected) rows += row;
  EXPECT_EQ(csv.substr(header.size()), rows);
}

TEST_P(CommandsTest, ExportToTheConsoleStreamWritesTheSameCsv) {
  ASSERT_EQ(Import(data, kTrickyCsv), kSuccess) << io.err.str();
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  // An empty CSV path in the options sends the export to this stream instead of a file.
  io.console.csvOut = stream;
  ASSERT_EQ(RunExport({data, ""}, io.console), kSuccess) << io.err.str();
  // After the export the position in the stream is its end, so it gives the number of bytes
  // written. It has to be taken before the rewind, which sets it back to 0.
  std::string written(static_cast<std::size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  ASSERT_EQ(std::fread(written.data(), 1, written.size(), stream), written.size());
  // A stream made by tmpfile is deleted when it is closed, so nothing is left to clean up.
  std::fclose(stream);
  EXPECT_EQ(written, Export(data));
}

TEST_P(CommandsTest, ImportReportsWhatItCutOrReplacedWithLineAndColumn) {
  const std::string csv = "LNAME,FNAME\nSmith,John\nWolfeschlegelsteinhausen,Łukasz\n";
  ASSERT_EQ(Import(data, csv), kSuccess) << io.err.str();
  const std::string in = folder().file("in.csv");
  EXPECT_EQ(
      io.err.str(),
      "kvd: " + in +
          ":3: column 1 (LNAME): 24 characters, more than the field's 20, cut: stored as \"Wolfeschlegelsteinha\"\n"
          "kvd: " +
          in + ":3: column 2 (FNAME): \"Ł\" not in Windows-1252, replaced by \"?\": stored as \"?ukasz\"\n");
  // The count is of rows, not of values: the second row had one value cut and another replaced,
  // yet it counts once. Neither change makes the row bad, so both rows are added.
  EXPECT_EQ(io.out.str(), in + ": 2 rows added to " + data + ", 0 skipped, 1 with values cut or replaced\n");
}

// One malformed CSV text and the message it must give. The name becomes part of the test's name,
// so it may hold letters and digits only.
struct BadCsv {
  const char* name;
  std::string text;
  std::string message;  // the message after "kvd: CSV" (":LINE: ..." or ": ...")
};

// GoogleTest finds this by argument lookup and prints the short name for a parameter; without it a
// failure would show the bytes of the struct. It has to stay in the namespace of BadCsv to be
// found.
void PrintTo(const BadCsv& bad, std::ostream* out) { *out << bad.name; }

// The parameter is a pair of engine and text: the first half chooses the place in the constructor,
// the second is read through bad().
class BadInputTest : public KvdFiles, public ::testing::WithParamInterface<std::tuple<Engine, BadCsv>> {
 protected:
  BadInputTest() : KvdFiles(std::get<0>(GetParam())) {}
  const BadCsv& bad() const { return std::get<1>(GetParam()); }
};

TEST_P(BadInputTest, FailsWithTheLineAndMakesNoFile) {
  EXPECT_EQ(Import(data, bad().text), kFailure);
  const std::string expected = "kvd: " + folder().file("in.csv") + bad().message;
  // A prefix test, since the message goes on after the part given in the table, for instance with
  // what became of the data file.
  EXPECT_EQ(io.err.str().rfind(expected, 0), 0u) << io.err.str();
  // The folder shows leftovers on disk, and Exists below covers the server, where a table would
  // not appear in the folder.
  EXPECT_EQ(folder().entries(), std::vector<std::string>{"in.csv"});
  EXPECT_FALSE(Exists(data));
}

TEST_P(BadInputTest, FailsAndLeavesAnExistingFileAsItWas) {
  // The same bad texts with a file that already has 50 records. Some texts hold good rows before
  // the bad one, such as Smith,John in RaggedRow, and those must not stay behind either.
  ASSERT_EQ(RunGenerate({data, 50, 3}, io.console), kSuccess);
  const std::vector<std::string> before = RecordsOf(data);
  EXPECT_EQ(Import(data, bad().text), kFailure);
  EXPECT_EQ(RecordsOf(data), before);
  EXPECT_FALSE(io.err.str().empty());
}

// Two engines and eight texts give 16 parameters, and both tests above run with each of them. The
// first two texts have no line to name, so their message has no number. In RowOfCommas 300 commas
// separate 301 values, which is over the limit of 256.
INSTANTIATE_TEST_SUITE_P(
    Kvd, BadInputTest,
    ::testing::Combine(
        ::testing::Values(Engine::Sqlite, Engine::Postgresql),
        ::testing::Values(
            BadCsv{"Empty", "", ": the file is empty"}, BadCsv{"OnlyBlankLines", "\n\n", ": the file is empty"},
            BadCsv{"UnknownHeader", "LNAME,NICKNAME\nSmith,Jo\n", ":1: unknown column \"NICKNAME\""},
            BadCsv{"RaggedRow", "LNAME,FNAME\nSmith,John\nDoe\nRoe,Ann\n", ":3: 1 value, but the header has 2 columns"},
            BadCsv{"UnterminatedQuote", "LNAME,FNAME\nSmith,John\nDoe,\"Jane\nRoe,Ann\n",
                   ":3: column 2: unterminated quote"},
            BadCsv{"TextAfterAClosingQuote", "LNAME,FNAME\nSmith,\"Jo\"hn\n",
                   ":2: column 2: text after a closing quote"},
            BadCsv{"RowOfCommas", "LNAME,FNAME\nSmith,John\n" + std::string(300, ',') + "\n",
                   ":3: more than 256 values in the row"},
            BadCsv{"BadDate", "LNAME,LA_DATE\nSmith,2021-02-30\nDoe,2021-02-28\n",
                   ":2: column 2 (LA_DATE): \"2021-02-30\" is no such day"})),
    [](const auto& param) {
      // Test names must be unique within the suite, so the engine is added to the name of the
      // text: Empty_SQLite and Empty_PostgreSQL.
      return std::string(std::get<1>(param.param).name) +
             (std::get<0>(param.param) == Engine::Sqlite ? "_SQLite" : "_PostgreSQL");
    });

TEST_P(CommandsTest, EveryBadRowIsReportedAndNothingIsAdded) {
  ASSERT_EQ(Import(data, "LNAME,LA_DATE\nA,2021-01-01\nB,later\nC\nD,2021-01-02\n"), kFailure);
  const std::string in = folder().file("in.csv");
  EXPECT_EQ(io.err.str(), "kvd: " + in +
                              ":3: column 2 (LA_DATE): \"later\" is not a date of the form yyyy-mm-dd or mm/dd/yyyy\n"
                              "kvd: " +
                              in +
                              ":4: 1 value, but the header has 2 columns\n"
                              "kvd: " +
                              in + ": 2 bad rows; nothing imported, " + data +
                              " was not made (--skip-bad adds the good rows)\n");
  EXPECT_FALSE(Exists(data));
}

TEST_P(CommandsTest, RowMessagesStopAtTheLimitAndTheRestAreCounted) {
  std::string csv = "LNAME,LA_DATE\n";
  for (int i = 0; i < 10; ++i) csv += "Smith,never\n";
  WriteFile(folder().file("in.csv"), csv);
  EXPECT_EQ(RunImport({data, folder().file("in.csv"), false, 3}, io.console), kFailure);
  const std::string err = io.err.str();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
  EXPECT_NE(err.find(":4: column 2 (LA_DATE)"), std::string::npos) << err;
  EXPECT_EQ(err.find(":5: column 2 (LA_DATE)"), std::string::npos) << err;
  EXPECT_NE(err.find("kvd: 7 more messages not shown (--max-messages 0 shows all)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("10 bad rows; nothing imported"), std::string::npos) << err;
}

TEST_P(CommandsTest, SkipBadAddsTheGoodRows) {
  // The same text as in the test that adds nothing; with skipBad the rows B and C are left out and
  // the import succeeds.
  ASSERT_EQ(Import(data, "LNAME,LA_DATE\nA,2021-01-01\nB,later\nC\nD,2021-01-02\n", true), kSuccess) << io.err.str();
  EXPECT_NE(io.out.str().find("2 rows added to " + data + ", 2 skipped"), std::string::npos) << io.out.str();
  ASSERT_EQ(RecordsOf(data).size(), 2u);
  // The record's text starts with its last name, so the first letter is enough to show that the
  // second record kept is D.
  EXPECT_EQ(RecordsOf(data)[1].substr(0, 1), "D");
}

TEST_P(CommandsTest, ImportAddsToAnExistingFile) {
  ASSERT_EQ(RunGenerate({data, 10, 1}, io.console), kSuccess);
  ASSERT_EQ(Import(data, kTrickyCsv), kSuccess) << io.err.str();
  // 10 generated records and the 5 of the CSV.
  EXPECT_EQ(RecordsOf(data).size(), 15u);
}

TEST_P(CommandsTest, AMissingOrForeignDataFileIsNamed) {
  const std::string missing = place.file("Missing.kvd");
  // Something that is not a data file: a text file, or a table another program made.
  const std::string foreign = place.file("notes.kvd");
  // The foreign table has the name a data file would have but none of the driver's own structures,
  // so the server finds it and the driver has to recognise it as foreign.
  if (onServer()) {
    Tamper("notes.kvd", "CREATE TABLE {records}(note text); INSERT INTO {records} VALUES('these are notes')");
  } else {
    WriteFile(foreign, "these are notes, not a data file\n");
  }
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {{missing, missing + ": no such file"},
               {foreign, foreign + (onServer() ? " was not made by the KORVANTE driver"
                                               : ": not a data file (file is not a database)")}};
  for (const auto& c : cases) {
    for (int command = 0; command < 3; ++command) {
      // A console for each command, so that its error text holds the one expected message and not
      // those of the commands before it.
      CapturedConsole local;
      const int code = command == 0   ? RunInfo({c.file}, local.console)
                       : command == 1 ? RunExport({c.file, folder().file("x.csv")}, local.console)
                                      : RunCheck({c.file, false}, local.console);
      EXPECT_EQ(code, kFailure);
      EXPECT_EQ(local.err.str(), "kvd: " + c.message + "\n") << command;
    }
  }
  // An import into a file that is no data file leaves it alone.
  EXPECT_EQ(Import(foreign, kTrickyCsv), kFailure);
  // The foreign content is read back without the driver, which refuses to open it.
  if (onServer()) {
    EXPECT_EQ(place.sql("notes.kvd", "SELECT note FROM {records}"), "these are notes\n");
  } else {
    EXPECT_EQ(ReadFile(foreign), "these are notes, not a data file\n");
  }
  // The export failed on both files, and it must not have left an empty CSV behind.
  EXPECT_FALSE(PathExists(folder().file("x.csv")));
}

TEST_P(CommandsTest, AFileOfAnotherDeclarationIsRefused) {
  ASSERT_EQ(RunCreate({data, false}, io.console), kSuccess);
  // The file keeps the text of the declaration it was made for, line by line. Changing one line
  // makes it differ from the declaration in the program while the records stay as they were.
  Tamper("Data.kvd", std::string("UPDATE ") + (onServer() ? "\"Data.kvd#declaration\"" : "kvd_declaration") +
                         " SET text = text || ' changed' WHERE line = 2");
  EXPECT_EQ(RunInfo({data}, io.console), kFailure);
  EXPECT_NE(io.err.str().find("was made for another declaration"), std::string::npos) << io.err.str();
}

TEST_P(CommandsTest, AFileWithAForeignTriggerOrRuleIsRefusedAndNothingIsClaimed) {
  ASSERT_EQ(RunGenerate({data, 5, 1}, io.console), kSuccess) << io.err.str();
  // One foreign object: make puts it in and drop takes it out again, leaving the file as its
  // driver made it so that the next case starts from there.
  struct Case {
    const char* kind;
    const char* name;
    std::string make, drop;
  };
  std::vector<Case> cases;
  if (onServer()) {
    // A row trigger that returns NULL before an insert, or a rule that does nothing instead, makes
    // the server drop rows without an error. The first case also creates the function swallow(),
    // and its drop removes just the trigger, because the third case needs the function. The last
    // drop puts the driver's own trigger back; otherwise the final RunGenerate would be refused.
    cases = {{"trigger", "swallow",
              "CREATE FUNCTION swallow() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;"
              "CREATE TRIGGER swallow BEFORE INSERT ON {records} FOR EACH ROW EXECUTE FUNCTION swallow()",
              "DROP TRIGGER swallow ON {records}"},
             {"rule", "nothing", "CREATE RULE nothing AS ON INSERT TO {records} DO INSTEAD NOTHING",
              "DROP RULE nothing ON {records}"},
             // The driver's own trigger name, calling another function.
             {"trigger", "kvd_changes",
              "DROP TRIGGER kvd_changes ON {records}; CREATE TRIGGER kvd_changes BEFORE INSERT ON {records} "
              "FOR EACH ROW EXECUTE FUNCTION swallow()",
              "DROP TRIGGER kvd_changes ON {records}; CREATE TRIGGER kvd_changes AFTER INSERT OR UPDATE OR DELETE OR "
              "TRUNCATE ON {records} FOR EACH STATEMENT EXECUTE FUNCTION \"Data.kvd#notify\"()"}};
  } else {
    // RAISE(IGNORE) has the same effect in SQLite: the insert is skipped and no error is reported.
    cases = {{"trigger", "swallow", "CREATE TRIGGER swallow BEFORE INSERT ON records BEGIN SELECT RAISE(IGNORE); END",
              "DROP TRIGGER swallow"}};
  }
  for (const Case& c : cases) {
    Tamper("Data.kvd", c.make);
    CapturedConsole refused;
    EXPECT_EQ(RunGenerate({data, 100, 2}, refused.console), kFailure) << c.name;
    const std::string said = std::string("holds a ") + c.kind + " \"" + c.name + "\" that its driver did not make";
    EXPECT_NE(refused.err.str().find(said), std::string::npos) << refused.err.str();
    // A run that reported 100 generated records while the trigger swallowed them is what the
    // refusal prevents, so the success message must not appear at all.
    EXPECT_EQ(refused.out.str().find("generated"), std::string::npos) << refused.out.str();
    Tamper("Data.kvd", c.drop);
    // Counted after the drop: still the five records from the start, so the refused run added
    // nothing.
    EXPECT_EQ(RecordsOf(data).size(), 5u) << c.name;
  }
  // With the foreign objects gone the same file takes records again, 5 and 10 making 15. The
  // refusal came from what was in the file and left no lasting mark on it.
  EXPECT_EQ(RunGenerate({data, 10, 2}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(RecordsOf(data).size(), 15u);
}

TEST_P(CommandsTest, GenerateIsDeterministicAndAddsToTheFile) {
  const std::string other = place.file("Other.kvd");
  ASSERT_EQ(RunGenerate({data, 300, 9}, io.console), kSuccess);
  ASSERT_EQ(RunGenerate({other, 300, 9}, io.console), kSuccess);
  // The same count and seed must give the same records in two separate files.
  EXPECT_EQ(RecordsOf(data), RecordsOf(other));
  EXPECT_EQ(io.out.str(), data + ": 300 records generated (seed 9)\n" + other + ": 300 records generated (seed 9)\n");

  // Another seed on a file that already has records: 200 are added to the 300 and none are
  // replaced.
  ASSERT_EQ(RunGenerate({other, 200, 10}, io.console), kSuccess);
  EXPECT_EQ(RecordsOf(other).size(), 500u);
  EXPECT_NE(RecordsOf(data), RecordsOf(other));
}

TEST_P(CommandsTest, InfoDescribesTheDeclarationCountAndSize) {
  ASSERT_EQ(RunGenerate({data, 25, 1}, io.console), kSuccess);
  // Drops the line that generate wrote, so that the text searched below comes from info alone.
  io.out.str("");
  ASSERT_EQ(RunInfo({data}, io.console), kSuccess) << io.err.str();
  const std::string info = io.out.str();
  // On a server the size is the sum of the table of records and the table of the declaration, each
  // with its indexes; on disk it is the size of the one file.
  const auto size = onServer() ? std::stoull(place.sql("Data.kvd",
                                                       "SELECT pg_total_relation_size('{records}') + "
                                                       "pg_total_relation_size('\"Data.kvd#declaration\"')"))
                               : std::filesystem::file_size(data);
  // Of the size only the thousands are compared: 45056 bytes are looked for as "45,". This holds
  // for sizes under a million, where one comma is printed. The last two numbers of a field line
  // are its offset and length: DAT:ENTERED_DATE begins at 145 and takes 4 bytes, which gives the
  // record length of 149.
  for (const std::string& part :
       {data + "\n", "size      " + std::to_string(size / 1000) + ",", std::string("records   25\n"),
        "format    " + std::to_string(qor::storage::kFormatVersion) + "\n",
        std::string("driver    KORVANTE, field prefix DAT\n"), std::string("record    149 bytes, 10 fields\n"),
        std::string("      1  DAT:LNAME          text        0    20\n"),
        std::string("      8  DAT:SEX            text      140     1\n"),
        std::string("     10  DAT:ENTERED_DATE   date      145     4\n"),
        std::string("key       DAT:BY_LNAME on DAT:LNAME ascending; duplicates allowed, case ignored\n"),
        std::string("search    DAT:LNAME, DAT:FNAME\n")}) {
    EXPECT_NE(info.find(part), std::string::npos) << part << "\nin:\n" << info;
  }
}

TEST_P(CommandsTest, IndexAddsAndDropsSearchIndexesAndCountsThroughThem) {
  ASSERT_EQ(RunGenerate({data, 300, 1}, io.console), kSuccess);
  CountOptions city{data, {}};
  // The star stands at the front, so the match is on the end of the city's name. It is counted
  // once before CITYFROM has a search index and once after.
  city.query.examples = {"CITYFROM=*ton"};
  io.out.str("");
  ASSERT_EQ(RunCount(city, io.console), kSuccess) << io.err.str();
  const std::string before = io.out.str();
  io.out.str("");
  // The fields can be named in any case, with or without prefix. The answer lists the searched
  // fields in the order of the declaration, so DAT:ADD1 comes before DAT:CITYFROM although it was
  // given second, and FNAME is gone.
  EXPECT_EQ(RunIndex({.file = data, .search = {"cityfrom,DAT:ADD1"}, .noSearch = {"FNAME"}}, io.console), kSuccess)
      << io.err.str();
  EXPECT_EQ(io.out.str(), "search    DAT:LNAME, DAT:ADD1, DAT:CITYFROM\n");
  io.out.str("");
  ASSERT_EQ(RunCount(city, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(io.out.str(), before) << "the same count through the index";
  // Guards the comparison above: two counts of 0 would agree without showing that the index finds
  // anything.
  EXPECT_NE(before, "0\n");
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kSuccess) << io.out.str();

  struct Refused {
    IndexOptions options;
    const char* says;
  };
  // A name must match a whole field name, so CITY does not stand for CITYFROM; a date field has no
  // text to search; and a field cannot be added and dropped in the same call.
  const Refused refused[] = {
      {{.file = data, .search = {"CITY"}}, "no field is named 'CITY' (the fields: DAT:LNAME, "},
      {{.file = data, .search = {"LA_DATE"}}, "DAT:LA_DATE is not a text field: it cannot be searched"},
      {{.file = data, .search = {"ADD1"}, .noSearch = {"ADD1"}}, "DAT:ADD1 is named by both --search and --no-search"},
  };
  for (const Refused& r : refused) {
    io.err.str("");
    EXPECT_EQ(RunIndex(r.options, io.console), kFailure);
    EXPECT_NE(io.err.str().find(r.says), std::string::npos) << io.err.str();
  }
}

TEST_P(CommandsTest, IndexSortDeclaresOrdersThatInfoListsAndCheckVerifiesAndRepairs) {
  ASSERT_EQ(RunGenerate({data, 40, 1}, io.console), kSuccess);
  io.out.str("");
  // Each string declares one order and its commas separate the fields of that order; a minus sign
  // in front makes a field descending. The order's name is built from both: "-DAT:LA_DATE, FNAME"
  // becomes BY_LA_DATE_DESC_FNAME.
  ASSERT_EQ(RunIndex({data, {"cityfrom", "-DAT:LA_DATE, FNAME"}}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(io.out.str(),
            data + ": order DAT:BY_CITYFROM declared\n" + data + ": order DAT:BY_LA_DATE_DESC_FNAME declared\n");
  io.out.str("");
  ASSERT_EQ(RunInfo({data}, io.console), kSuccess) << io.err.str();
  // Both orders end with DAT:LNAME, which was not asked for: it is added behind the given fields
  // and settles the order of records that are equal in them.
  for (const char* line :
       {"order     DAT:BY_CITYFROM on DAT:CITYFROM ascending, DAT:LNAME ascending; duplicates allowed, case ignored\n",
        "order     DAT:BY_LA_DATE_DESC_FNAME on DAT:LA_DATE descending, DAT:FNAME ascending, DAT:LNAME ascending;"}) {
    EXPECT_NE(io.out.str().find(line), std::string::npos) << line << "\nin:\n" << io.out.str();
  }
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kSuccess) << io.out.str();
  // Gives record 3 the key value of its last name in the place of its city. The fields are
  // untouched, so the check can find this only by working out the value again from the fields.
  Tamper("Data.kvd", "UPDATE {records} SET kvd_key_by_cityfrom = kvd_key_by_lname WHERE kvd_id = 3");
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kFailure);
  EXPECT_EQ(io.out.str(), data + ": record 3: its DAT:BY_CITYFROM value does not match its fields\n");
  // The repair rebuilds the stored value; the order must be in step again before the drop and the
  // later check.
  EXPECT_EQ(RunCheck({data, true}, io.console), kSuccess) << io.err.str();
  io.out.str("");
  // The third member names the orders to drop, by the field they were declared with.
  ASSERT_EQ(RunIndex({data, {}, {"CITYFROM"}}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(io.out.str(), data + ": order DAT:BY_CITYFROM dropped\n");
  io.out.str("");
  ASSERT_EQ(RunInfo({data}, io.console), kSuccess) << io.err.str();
  // The dropped order must be gone from the list while the other one stays, and the check below
  // must not miss it.
  EXPECT_EQ(io.out.str().find("DAT:BY_CITYFROM"), std::string::npos) << io.out.str();
  EXPECT_NE(io.out.str().find("order     DAT:BY_LA_DATE_DESC_FNAME"), std::string::npos) << io.out.str();
  EXPECT_EQ(RunCheck({data, false}, io.console), kSuccess) << io.out.str();
  ASSERT_EQ(RunIndex({data, {"CITYFROM"}}, io.console), kSuccess) << io.err.str();  // and again

  // These depend on BY_CITYFROM having just been declared again: that is why CITYFROM is refused
  // as a repeat. LNAME is refused because the file's own key gives that order already. A field
  // counts as named twice even when the case differs, as in "ZIPFROM,zipfrom".
  const struct {
    std::vector<std::string> sort;
    std::string said;
  } refused[] = {
      {{}, "nothing to do (give --sort, --no-sort, --search or --no-search FIELD[,FIELD...])"},
      {{"nope"}, "--sort nope: there is no field nope (the fields are DAT:LNAME, "},
      {{"CITYFROM,"}, "--sort CITYFROM,: a field is missing"},
      {{"ZIPFROM,zipfrom"}, "--sort ZIPFROM,zipfrom: zipfrom is named twice"},
      {{"CITYFROM"}, "the order DAT:BY_CITYFROM cannot be declared: the key DAT:BY_CITYFROM gives that order already"},
      {{"cityfrom,"}, "--sort cityfrom,: a field is missing"},
      {{"LNAME"}, "the key DAT:BY_LNAME gives that order already"},
  };
  for (const auto& c : refused) {
    // A console of its own keeps the message of one case from satisfying the search of the next.
    CapturedConsole local;
    EXPECT_EQ(RunIndex({data, c.sort}, local.console), kFailure);
    EXPECT_NE(local.err.str().find(c.said), std::string::npos) << local.err.str();
  }
}

TEST_P(CommandsTest, CheckFindsASoundFileSound) {
  ASSERT_EQ(RunGenerate({data, 100, 1}, io.console), kSuccess);
  // The line from generate is cleared so that the whole output of the check can be compared.
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(io.out.str(), data + ": sound (100 records, keys agree with the records)\n");
}

TEST_P(CommandsTest, CheckFindsWrongKeysAndRepairRebuildsThem) {
  ASSERT_EQ(RunGenerate({data, 100, 1}, io.console), kSuccess);
  // A tool that changed a name without its key value: the index no longer orders right.
  Tamper("Data.kvd", "UPDATE {records} SET LNAME = 'Aaronson' WHERE kvd_id = 7");
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kFailure);
  // On this machine the search index over the name, which the tool did not change, is out
  // of step too; a server keeps its own.
  const std::string searchIndex = data + ": the search index of DAT:LNAME is out of step with the records";
  // The first line is cut off and compared by itself, because the output may go on with the search
  // index, as the next expectation requires on one of the engines.
  EXPECT_EQ(io.out.str().substr(0, io.out.str().find('\n') + 1),
            data + ": record 7: its DAT:BY_LNAME value does not match its fields\n");
  // Both sides are true or both false: the message must appear with SQLite and must not appear on
  // the server.
  EXPECT_EQ(io.out.str().find(searchIndex) != std::string::npos, !onServer()) << io.out.str();
  EXPECT_EQ(io.err.str(), "kvd: " + data + ": not sound (--repair rebuilds the keys)\n");

  io.out.str("");
  io.err.str("");
  // The repair takes the fields as right and rebuilds the keys from them, so the changed name is
  // kept.
  EXPECT_EQ(RunCheck({data, true}, io.console), kSuccess) << io.err.str();
  EXPECT_NE(io.out.str().find(data + ": keys rebuilt, now sound (100 records)\n"), std::string::npos) << io.out.str();
  // Aaronson heads the list once its key value is rebuilt; with the old value the record would
  // still stand where its former name belongs.
  EXPECT_EQ(RecordsOf(data).front().substr(0, 8), "Aaronson");
}

TEST_P(CommandsTest, AFileOfTheEarlierFormatIsExportedNamedAndBroughtUpToDateByRepair) {
  ASSERT_EQ(RunGenerate({data, 30, 1}, io.console), kSuccess);
  // Taken while the file still has the present format, as the text that the exports before and
  // after the repair must reproduce.
  const std::string before = Export(data);
  // What the previous release made has no format line (and format 1 in a SQLite header).
  Tamper("Data.kvd", std::string("DELETE FROM ") + (onServer() ? "\"Data.kvd#declaration\"" : "kvd_declaration") +
                         " WHERE line = 0");
  // On disk the format is also kept in the file's header, so both places have to say the same; the
  // server has just the line in the declaration table.
  if (!onServer()) Tamper("Data.kvd", "PRAGMA user_version = 1");
  const std::string earlier =
      "was made by an earlier version of Quillet; `kvd check --repair` brings it up to date, its records unchanged";
  io.err.str("");
  // Reading works without a repair, and the note about the earlier format goes to the error
  // output, where it cannot get into an exported CSV.
  EXPECT_EQ(Export(data), before);
  EXPECT_EQ(io.err.str(), "kvd: " + data + " " + earlier + " (file format 1); it is read as it is\n");
  io.out.str("");
  io.err.str("");
  EXPECT_EQ(Import(data, kTrickyCsv), kFailure);  // not written before it is brought up to date
  EXPECT_NE(io.err.str().find(data + " " + earlier), std::string::npos) << io.err.str();
  // The repair brings the format up to date as well as the keys. It still counts 30 records, so
  // the refused import added none.
  EXPECT_EQ(RunCheck({data, true}, io.console), kSuccess) << io.err.str();
  EXPECT_NE(io.out.str().find("keys rebuilt, now sound (30 records)"), std::string::npos) << io.out.str();
  io.err.str("");
  EXPECT_EQ(Export(data), before);
  // The note is gone, which shows that the file now counts as one of the present format.
  EXPECT_EQ(io.err.str(), "");
}

TEST_P(CommandsTest, CheckFindsAMissingIndexAndRepairMakesIt) {
  ASSERT_EQ(RunGenerate({data, 20, 1}, io.console), kSuccess);
  // The two engines name the index of the same key differently, and the messages expected below
  // differ with them.
  Tamper("Data.kvd", onServer() ? "DROP INDEX \"Data.kvd#k1\"" : "DROP INDEX kvd_index_BY_LNAME");
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kFailure);
  EXPECT_EQ(io.out.str(), data + (onServer() ? ": key DAT:BY_LNAME has no index\n"
                                             : ": the file has no index \"kvd_index_BY_LNAME\"\n"));
  EXPECT_EQ(RunCheck({data, true}, io.console), kSuccess) << io.err.str();
  CapturedConsole again;
  // A second check in a separate run shows that the repair made the index in the file and did not
  // merely report success.
  EXPECT_EQ(RunCheck({data, false}, again.console), kSuccess) << again.out.str();
}

TEST_P(CommandsTest, CheckRefusesATruncatedFile) {
  if (onServer()) GTEST_SKIP() << "a server's table cannot be cut short by another program";
  ASSERT_EQ(RunGenerate({data, 2000, 1}, io.console), kSuccess);
  // Half of the file is cut away, and with it records that cannot be derived from what remains. So
  // the check fails even though it is asked to repair.
  std::filesystem::resize_file(data, std::filesystem::file_size(data) / 2);
  EXPECT_EQ(RunCheck({data, true}, io.console), kFailure);
  EXPECT_NE(io.err.str().find(data + " is truncated"), std::string::npos) << io.err.str();
}

TEST_P(CommandsTest, CheckFindsValuesThatDoNotFitAndCannotRepairThem) {
  ASSERT_EQ(RunGenerate({data, 20, 1}, io.console), kSuccess);
  // A server's column takes only its type's values: a number out of the field's range.
  Tamper("Data.kvd", std::string("UPDATE {records} SET CITYFROM = 'A city name far longer than twenty', LA_DATE = ") +
                         (onServer() ? "4294967296" : "'soon'") + " WHERE kvd_id = 3");
  io.out.str("");
  // Repair is asked for, and still the result is a failure: keys can be built again from the
  // fields, but nothing tells what the fields themselves should hold.
  EXPECT_EQ(RunCheck({data, true}, io.console), kFailure);
  // The city put in has 34 characters for a field of 20. The number on the server is 2 to the
  // power of 32, which its column accepts but which lies above 2147483647, the largest day number;
  // SQLite takes a text in the column instead.
  EXPECT_EQ(io.out.str(), data +
                              ": record 3: DAT:CITYFROM holds 34 characters, more than its 20 (they are read cut)\n" +
                              data + ": record 3: DAT:LA_DATE holds " +
                              (onServer() ? "4294967296, outside a day number (-2147483648 to 2147483647)"
                                          : "a text where a date belongs") +
                              " (read as no date)\n");
  EXPECT_EQ(io.err.str(), "kvd: " + data + ": not sound, and rebuilding the keys cannot repair what is wrong\n");
}

// Needed for the tests of CommandsTest to run at all: a suite written with TEST_P has no cases
// until it is given values for its parameter.
ON_BOTH_ENGINES(CommandsTest);

// What only a file on a server shows: how its rows travel, and amcheck in its check.
class ServerCommandsTest : public KvdFiles {
 protected:
  ServerCommandsTest() : KvdFiles(Engine::Postgresql) {}
  // What the sequence `name` of the test database last handed out ("" when never).
  std::string LastOf(const std::string& name) {
    // A new sequence already shows a last_value before its first use, with is_called false. The
    // condition leaves that row out, so a sequence nothing has used gives no line and not a
    // misleading number.
    const std::string said = place.database().sql("SELECT last_value FROM " + name + " WHERE is_called");
    // The answer ends with a line break, which is cut off; an empty answer has none to cut.
    return said.empty() ? "" : said.substr(0, said.size() - 1);
  }
};

TEST_F(ServerCommandsTest, ImportSendsItsRowsByCopyInOneTransactionAllOrNothing) {
  // Done before the trigger function is rewritten, so that these ten records do not count in
  // either sequence.
  ASSERT_EQ(RunGenerate({data, 10, 1}, io.console), kSuccess) << io.err.str();
  const std::vector<std::string> before = RecordsOf(data);
  // The driver's own statement trigger, its function rewritten to count, in sequences
  // (which a rollback leaves as they are), the COPY statements that added rows and every
  // other statement that wrote; and a constraint that refuses the row named Poison (a
  // foreign trigger would make the file refused).
  Tamper("Data.kvd",
         "CREATE SEQUENCE copies; CREATE SEQUENCE others;"
         "CREATE OR REPLACE FUNCTION \"Data.kvd#notify\"() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN"
         "  IF left(current_query(), 4) = 'COPY' THEN PERFORM nextval('copies'); ELSE PERFORM nextval('others');"
         "  END IF; PERFORM pg_notify('kvd_changes', TG_RELID::text); RETURN NULL; END$$;"
         "ALTER TABLE {records} ADD CONSTRAINT poison CHECK (lname <> 'Poison')");
  // More rows than one COPY carries, the refused one last.
  std::string csv = "LNAME,FNAME,ADD1,CITYFROM,ZIPFROM,COUNTRYFROM\n";
  // A row with a four-digit number is 84 bytes long, which makes about 250,000 bytes in all. The
  // numbers also keep the names distinct.
  for (int i = 0; i < 3000; ++i) {
    csv += "Lastname" + std::to_string(i) + ",Firstname" + std::to_string(i) +
           ",12345 Long Street Name Avenue,Cityname,12345,Countryname\n";
  }
  // Last, so that the rows before it have already been sent when the server refuses this one.
  csv += "Poison,Ivy,,,,\n";
  EXPECT_EQ(Import(data, csv), kFailure);
  EXPECT_NE(io.err.str().find("violates check constraint \"poison\""), std::string::npos) << io.err.str();
  // The good rows sent earlier belong to the same transaction and must vanish with the refused
  // one.
  EXPECT_EQ(RecordsOf(data), before);
  // An empty answer means that no statement other than a COPY fired the trigger, so no rows were
  // added by single inserts.
  EXPECT_EQ(LastOf("others"), "");
  // The COPY that carried the refused row ended without its statement trigger.
  const std::string copies = LastOf("copies");
  // An empty text counts as 0 here and fails. At least one COPY must have finished before the
  // refused one, otherwise the test would not show that finished parts are undone too.
  EXPECT_GE(std::atoi(copies.c_str()), 1) << "rows sent by " << copies << " COPY statement(s) before the refused one";
}

TEST_F(ServerCommandsTest, CheckFindsARecordMissingFromItsIndexThroughAmcheck) {
  // 100 records here; the one inserted below makes the 101 that the later checks report.
  ASSERT_EQ(RunGenerate({data, 100, 1}, io.console), kSuccess) << io.err.str();
  // A record added while the index is not maintained: the index lacks its entry.
  Tamper("Data.kvd", "UPDATE pg_index SET indisready = false WHERE indexrelid = '\"Data.kvd#k1\"'::regclass");
  Tamper("Data.kvd",
         "INSERT INTO {records} (lname, kvd_key_by_lname) SELECT lname, kvd_key_by_lname FROM {records} LIMIT 1");
  Tamper("Data.kvd", "UPDATE pg_index SET indisready = true WHERE indexrelid = '\"Data.kvd#k1\"'::regclass");
  io.out.str("");
  EXPECT_EQ(RunCheck({data, false}, io.console), kFailure);
  EXPECT_NE(io.out.str().find(data + ": index of key DAT:BY_LNAME: "), std::string::npos) << io.out.str();
  // The new record has a correct key value, so comparing values with fields finds nothing wrong.
  // The missing entry shows only when the index is compared with the table, which is what amcheck
  // does.
  EXPECT_NE(io.out.str().find("lacks matching index tuple"), std::string::npos) << io.out.str();
  // Rebuilt, the index holds every record again.
  EXPECT_EQ(RunCheck({data, true}, io.console), kSuccess) << io.err.str();
  CapturedConsole again;
  EXPECT_EQ(RunCheck({data, false}, again.console), kSuccess) << again.out.str();

  // A user who may read the file but not run amcheck (granted to no one by default): the
  // rest is checked, and the check says what it left out and why.
  Tamper("Data.kvd", "GRANT SELECT ON {records}, \"Data.kvd#declaration\" TO outsider");
  CapturedConsole unprivileged;
  // The same table, reached as the user outsider, who has just been given the right to read it.
  const std::string asOutsider = place.file("Data.kvd", "outsider");
  // What could not be checked is reported on the output but does not turn the result into a
  // failure, nor the file into an unsound one.
  EXPECT_EQ(RunCheck({asOutsider, false}, unprivileged.console), kSuccess) << unprivileged.err.str();
  EXPECT_EQ(unprivileged.out.str(), asOutsider +
                                        ": not checked: the structure of the key indexes: this user may not run "
                                        "amcheck's bt_index_check (GRANT EXECUTE ON FUNCTION bt_index_check(regclass, "
                                        "boolean) TO the user, as a superuser, lets it be checked)\n" +
                                        asOutsider + ": sound (101 records, keys agree with the records)\n");

  // A database without amcheck: the rest is checked, and the check says what it left out.
  Tamper("Data.kvd", "DROP EXTENSION amcheck");
  // The repaired file is checked again as the first user, so the missing extension is the one
  // thing that differs from the check that passed before.
  CapturedConsole without;
  EXPECT_EQ(RunCheck({data, false}, without.console), kSuccess) << without.err.str();
  EXPECT_EQ(without.out.str(), data +
                                   ": not checked: the structure of the key indexes: the database has no amcheck "
                                   "extension (CREATE EXTENSION amcheck, as a superuser, lets it be checked)\n" +
                                   data + ": sound (101 records, keys agree with the records)\n");
}

// The answer to the import's COMMIT lost: the records may be stored, and kvd says so
// instead of "nothing imported" (here the server did commit them).
TEST_F(ServerCommandsTest, AnImportWhoseCommitAnswerIsLostSaysTheOutcomeIsUnknown) {
  ASSERT_EQ(RunGenerate({data, 10, 1}, io.console), kSuccess) << io.err.str();
  // Stands between kvd and the server and holds back the answer to COMMIT, so the server finishes
  // the transaction while kvd does not learn of it.
  qor::testing::AnswerDroppingProxy proxy(place.database().server().folder(), "COMMIT");
  ASSERT_TRUE(proxy.ready());
  // The host is the proxy's folder and not the server's, so this import alone goes through the
  // proxy; data still names the direct way.
  const std::string viaProxy =
      "postgresql:///" + place.database().name() + "?host=" + proxy.folder() + "&user=quillet&file=Data.kvd";
  EXPECT_EQ(Import(viaProxy, "LNAME,FNAME\nAdams,Ann\nBaker,Bob\n"), kFailure);
  // Makes sure that the import failed for the intended reason and not, say, because it could not
  // connect.
  EXPECT_TRUE(proxy.dropped());
  EXPECT_NE(io.err.str().find("the server may have stored the records; count them before importing again"),
            std::string::npos)
      << io.err.str();
  EXPECT_EQ(io.err.str().find("nothing imported"), std::string::npos) << io.err.str();
  // Counted over the direct connection: the 10 generated records and the 2 that the server did
  // commit, though the import reported a failure.
  EXPECT_EQ(RecordsOf(data).size(), 12u);
}

// The same records give the same CSV whichever engine keeps them.
TEST(KvdOnBothEngines, ExportGivesTheSameBytesOnEither) {
  // Both places are open at once, so that the files of the two engines can be filled and compared
  // within one test.
  qor::testing::Place disk(Engine::Sqlite), server(Engine::Postgresql);
  CapturedConsole io;
  const std::string onDisk = disk.file("Data.kvd"), onServer = server.file("Data.kvd");
  // The same count and seed on both sides give the same records, so a difference in the CSV must
  // come from the engine or the export.
  ASSERT_EQ(RunGenerate({onDisk, 3000, 11}, io.console), kSuccess) << io.err.str();
  ASSERT_EQ(RunGenerate({onServer, 3000, 11}, io.console), kSuccess) << io.err.str();
  const std::string first = disk.folder().file("disk.csv"), second = disk.folder().file("server.csv");
  ASSERT_EQ(RunExport({onDisk, first}, io.console), kSuccess) << io.err.str();
  ASSERT_EQ(RunExport({onServer, second}, io.console), kSuccess) << io.err.str();
  const std::string csv = ReadFile(first);
  // Guards the comparison: two empty or nearly empty exports would be equal too.
  EXPECT_GT(csv.size(), 100000u);
  // A plain true or false, because EXPECT_EQ would print both texts on a failure, each over
  // 100,000 bytes long.
  EXPECT_TRUE(csv == ReadFile(second));
  // And a CSV taken from one engine and imported into the other gives it back.
  const std::string copy = server.file("Copy.kvd");
  ASSERT_EQ(RunImport({copy, first, false, 0}, io.console), kSuccess) << io.err.str();
  // Overwrites server.csv, which has been compared by now. The final comparison is therefore with
  // what went from disk to CSV, into the server and out again.
  ASSERT_EQ(RunExport({copy, second}, io.console), kSuccess) << io.err.str();
  EXPECT_TRUE(csv == ReadFile(second));
}

}  // namespace
}  // namespace kvd
