// kvd against what can go wrong around its files: two programs making one new file at
// once, outputs that must not be replaced, numbers and texts that must not be taken as
// they stand, files that cannot be read, writes that fail.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "kvd_test_support.h"

namespace kvd {
namespace {

using testing::CapturedConsole;
using testing::ReadFile;
using testing::RecordsOf;
using testing::RunKvd;
using testing::TempFolder;
using testing::WriteFile;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A CSV whose first row is bad and that takes kvd a while to read: an import of it holds
// its new file open, writing nothing, for most of its run, then gives up.
std::string SlowBadCsv() {
  std::string csv = "LNAME,FNAME,LA_DATE\nFirst,Row,not a date\n";
  for (int i = 0; i < 50000; ++i) csv += "Name" + std::to_string(i) + ",First,2020-01-01\n";
  return csv;
}

TEST(KvdRaces, AFailedImportRemovesOnlyTheFileItMadeAndNobodyElseWroteTo) {
  TempFolder folder;
  const std::string data = folder.file("New.kvd"), csv = folder.file("bad.csv");
  WriteFile(csv, SlowBadCsv());
  const std::string kvd = "'" + testing::KvdProgram() + "'";
  // Written when the import made its file and failed before the script saw the file there.
  const std::string missed = folder.file("missed");
  // The import makes the file and is stopped as soon as the file is there (mostly before
  // it has begun its transaction); a generate adds to the file meanwhile; the import then
  // goes on, fails, and must leave the file that the generate wrote to.
  const std::string script =
      kvd + " import " + Quoted(data) + " " + Quoted(csv) + " >/dev/null 2>" + Quoted(folder.file("import.err")) +
      " & importer=$!; while [ ! -e " + Quoted(data) + " ]; do kill -0 $importer 2>/dev/null || { : >" +
      Quoted(missed) + "; break; }; done; kill -STOP $importer 2>/dev/null; " + kvd + " generate " + Quoted(data) +
      " 10 >/dev/null 2>" + Quoted(folder.file("generate.err")) + " & generator=$!; sleep 0.1; " +
      "kill -CONT $importer; wait $generator; echo $? >" + Quoted(folder.file("generate.rc")) +
      "; wait $importer; echo $? >" + Quoted(folder.file("import.rc"));
  // Each round catches the import in its window with some chance; several make it likely.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove(data);
    std::filesystem::remove(data + "-holds");
    std::filesystem::remove(missed);
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadFile(folder.file("import.rc")), "1\n") << ReadFile(folder.file("import.err"));
    if (PathExists(missed)) continue;  // the import was not caught in its window this round
    if (ReadFile(folder.file("generate.rc")) == "0\n") {
      ASSERT_TRUE(PathExists(data)) << "generate reported success, but its file is gone";
      EXPECT_EQ(RecordsOf(data).size(), 10u);
      EXPECT_NE(ReadFile(folder.file("import.err")).find("by another station"), std::string::npos)
          << ReadFile(folder.file("import.err"));
    } else {
      // The only other honest outcome: generate failed and said so.
      EXPECT_NE(ReadFile(folder.file("generate.err")), "");
    }
  }
}

TEST(KvdRaces, ASecondCreatorLeavesTheFirstOnesJournalAlone) {
  TempFolder folder;
  const std::string data = folder.file("New.kvd"), err = folder.file("generate.err");
  // One run makes the file and is writing to it, its journal beside it...
  const pid_t generator = testing::StartKvd({"generate", data, "1000000"}, err);
  ASSERT_GT(generator, 0);
  int status = 0;
  while (!PathExists(data + "-journal")) {
    ASSERT_EQ(::waitpid(generator, &status, WNOHANG), 0) << "generate ended before it wrote: " << ReadFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // ...when a second run, which looked before the file was there, makes it too.
  DataFileAccess second(data);
  qor::FileIdentity made;
  bool existed = false;
  EXPECT_EQ(second.createNew(made, existed), data + " exists already");
  EXPECT_TRUE(existed);
  EXPECT_TRUE(PathExists(data + "-journal"));
  ASSERT_EQ(::waitpid(generator, &status, 0), generator);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(err);
  CapturedConsole io;
  EXPECT_EQ(RunCount({data, {}}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(io.out.str(), "1000000\n");
  EXPECT_EQ(RunCheck({data, false}, io.console), kSuccess) << io.out.str() << io.err.str();
}

TEST(KvdRaces, AFileMadeMeanwhileIsNeitherReplacedNorRemoved) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Data.kvd");
  // What a second program finds when the first one's file appeared after its own look.
  DataFileAccess first(data), second(data);
  qor::FileIdentity made, again;
  bool existed = true;
  ASSERT_EQ(first.createNew(made, existed), "");
  EXPECT_FALSE(existed);
  ASSERT_EQ(RunGenerate({data, 3, 1}, io.console), kSuccess) << io.err.str();
  EXPECT_NE(second.createNew(again, existed), "");
  EXPECT_TRUE(existed);
  EXPECT_EQ(RecordsOf(data).size(), 3u);
  // The first program's undo: the file was written to since it was made, so it stays.
  EXPECT_EQ(first.removeUnchanged(made), data + " was written to by another station meanwhile: it stays");
  EXPECT_EQ(RecordsOf(data).size(), 3u);
  // A file nobody touched goes.
  const std::string other = folder.file("Other.kvd");
  DataFileAccess third(other);
  ASSERT_EQ(third.createNew(made, existed), "");
  EXPECT_EQ(third.removeUnchanged(made), "");
  EXPECT_FALSE(PathExists(other));
}

class KvdExportOutput : public ::testing::Test {
 protected:
  TempFolder folder;
  CapturedConsole io;
  std::string data = folder.file("s.kvd");
  void SetUp() override { ASSERT_EQ(RunGenerate({data, 20, 1}, io.console), kSuccess); }
};

TEST_F(KvdExportOutput, RefusesDataFilesTheirCompanionsAndWhatIsNotARegularFile) {
  std::filesystem::create_symlink(data, folder.file("link.csv"));
  std::filesystem::create_directory(folder.file("folder.csv"));
  const std::string other = folder.file("other.kvd");
  ASSERT_EQ(RunGenerate({other, 5, 2}, io.console), kSuccess);
  std::filesystem::copy_file(other, folder.file("other.csv"));  // a data file by its header, whatever its name
  WriteFile(data + "-journal", "");
  const std::string before = ReadFile(other);
  const struct {
    std::string output, message;
  } cases[] = {
      {data, data + ": is the data file itself; nothing was written"},
      {other, other + ": is a data file; nothing was written"},
      {folder.file("other.csv"), folder.file("other.csv") + ": is a data file; nothing was written"},
      {data + "-holds", data + "-holds: is the lock file of the data file " + data + "; nothing was written"},
      {data + "-journal", data + "-journal: is the -journal file of the data file " + data + "; nothing was written"},
      {other + "-wal", other + "-wal: is the -wal file of the data file " + other + "; nothing was written"},
      {other + "-shm", other + "-shm: is the -shm file of the data file " + other + "; nothing was written"},
      {folder.file("link.csv"), folder.file("link.csv") + ": is the data file itself; nothing was written"},
      {"/dev/null", "/dev/null: exists and is not a regular file; nothing was written (- writes to standard output)"},
      {folder.file("folder.csv"),
       folder.file("folder.csv") +
           ": exists and is not a regular file; nothing was written (- writes to standard output)"},
  };
  for (const auto& c : cases) {
    io.err.str("");
    EXPECT_EQ(RunExport({data, c.output}, io.console), kFailure) << c.output;
    EXPECT_EQ(io.err.str(), "kvd: " + c.message + "\n");
  }
  EXPECT_EQ(RecordsOf(data).size(), 20u);
  EXPECT_EQ(ReadFile(other), before);
  EXPECT_EQ(ReadFile(data + "-journal"), "");
  EXPECT_FALSE(PathExists(other + "-wal"));
  struct stat device {};
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

TEST_F(KvdExportOutput, FailsWhenItCouldNotReadEveryRecordInKeyOrder) {
  // An index that holds only half the records while its schema says it holds all: reading
  // in key order meets ten of the twenty.
  sqlite3* db = qor::testing::OpenPastTheGuard(data);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "DROP INDEX kvd_index_BY_LNAME; "
                   "CREATE UNIQUE INDEX \"kvd_index_BY_LNAME\" ON records(\"kvd_key_BY_LNAME\") WHERE kvd_id <= 10; "
                   "PRAGMA writable_schema = ON; "
                   "UPDATE sqlite_schema SET sql = replace(sql, ' WHERE kvd_id <= 10', '') "
                   "WHERE name = 'kvd_index_BY_LNAME';",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  const std::string csv = folder.file("out.csv");
  EXPECT_EQ(RunExport({data, csv}, io.console), kFailure);
  EXPECT_EQ(io.err.str(), "kvd: " + data +
                              ": only 10 of 20 records could be read in last-name order (check the file); " + csv +
                              " was not written\n");
  EXPECT_FALSE(PathExists(csv));
}

TEST_F(KvdExportOutput, ADashWritesToStandardOutput) {
  const testing::Run run = RunKvd(folder, "export " + Quoted(data) + " -");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 21);
  EXPECT_FALSE(PathExists(folder.file("-")));
}

TEST_F(KvdExportOutput, AFailedWriteReportsItsOwnError) {
  // Enough records that the writes fail long before the end, with many reads after them.
  ASSERT_EQ(RunGenerate({data, 3000, 2}, io.console), kSuccess);
  const std::string err = folder.file("export.err");
  const std::string command =
      "'" + testing::KvdProgram() + "' export " + Quoted(data) + " - >/dev/full 2>" + Quoted(err);
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(err), "kvd: standard output: cannot write: No space left on device\n");
}

TEST(KvdArguments, NumbersMustBeWholeNumbersThatFit) {
  TempFolder folder;
  const std::string data = Quoted(folder.file("Data.kvd"));
  const std::string cases[] = {"generate " + data + " -1", "generate " + data + " 99999999999999999999",
                               "generate " + data + " 12x", "generate " + data + " 5 --seed -3",
                               "import " + data + " x.csv --max-messages -1"};
  for (const std::string& arguments : cases) {
    const testing::Run run = RunKvd(folder, arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_NE(run.err.find("is not a whole number"), std::string::npos) << arguments << ": " << run.err;
  }
  EXPECT_FALSE(PathExists(folder.file("Data.kvd")));
  EXPECT_EQ(RunKvd(folder, "generate " + data + " 18446744073709551615x").exitCode, 2);
  EXPECT_EQ(RunKvd(folder, "generate " + data + " 3").exitCode, 0);
}

TEST(KvdMessages, TextsFromAFileCannotDriveTheTerminal) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Data.kvd");
  ASSERT_EQ(RunCreate({data, false}, io.console), kSuccess);
  sqlite3* db = qor::testing::OpenPastTheGuard(data);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE kvd_declaration SET text = 'field \x1b]0;owned\x07\x1b[2J\xc2\x9b' WHERE line = 1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(RunExport({data, ""}, io.console), kFailure);
  const std::string message = io.err.str();
  EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  EXPECT_EQ(message.find("\xc2\x9b"), std::string::npos) << message;
  EXPECT_NE(message.find("field \\x1b]0;owned\\x07\\x1b[2J\\u009b"), std::string::npos) << message;
}

TEST(KvdMessages, AFileThatNoOneMayReadSaysSo) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Data.kvd");
  ASSERT_EQ(RunGenerate({data, 2, 1}, io.console), kSuccess);
  ::chmod(data.c_str(), 0);
  EXPECT_EQ(RunInfo({data}, io.console), kFailure);
  EXPECT_EQ(io.err.str(), "kvd: " + data + " cannot be read: permission denied\n");
}

}  // namespace
}  // namespace kvd

namespace kvd {
namespace {

TEST(KvdValues, ExportNamesRecordsWhoseValuesFitNoFieldAndWritesThemBlank) {
  const struct {
    const char* set;      // on record 2, past the guard
    const char* problem;  // what export says of it
    const char* gone;     // what the CSV must not hold
  } cases[] = {
      {"LA_DATE = 4295047296", "DAT:LA_DATE holds 4295047296, outside a day number (-2147483648 to 2147483647)",
       "2020-01-09"},  // the day number cut to 32 bits
      {"LA_DATE = 3000000", "DAT:LA_DATE holds 3000000, a day outside the years 1 to 9999 (-657432 to 2994626)",
       "3000000"},
      {"LNAME = CAST(x'41FF42' AS TEXT)", "DAT:LNAME holds a text that is not UTF-8", "A?B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TempFolder folder;
    CapturedConsole io;
    const std::string data = folder.file("Data.kvd"), csv = folder.file("out.csv");
    ASSERT_EQ(RunGenerate({data, 3, 1}, io.console), kSuccess);
    sqlite3* db = qor::testing::OpenPastTheGuard(data);
    sqlite3_exec(db, (std::string("UPDATE records SET ") + c.set + " WHERE kvd_id = 2").c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    io.err.str("");
    EXPECT_EQ(RunExport({data, csv}, io.console), kFailure);
    EXPECT_NE(io.err.str().find(std::string(c.problem) + "; written blank"), std::string::npos) << io.err.str();
    EXPECT_NE(
        io.err.str().find(data + ": 1 record holds values that fit none of their fields (named above), written blank"),
        std::string::npos)
        << io.err.str();
    EXPECT_EQ(ReadFile(csv).find(c.gone), std::string::npos);
    io.out.str("");
    EXPECT_EQ(RunCheck({data, false}, io.console), kFailure);
    EXPECT_NE(io.out.str().find(std::string("record 2: ") + c.problem), std::string::npos) << io.out.str();
  }
}

TEST(KvdValues, ANulInACsvValueIsReportedByLineAndColumn) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Data.kvd"), csv = folder.file("in.csv");
  WriteFile(csv, std::string("LNAME,FNAME\nSmith,Jo\0hn\n", 24));
  ASSERT_EQ(RunImport({data, csv, false, 0}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(io.err.str(), "kvd: " + csv +
                              ":2: column 2 (FNAME): NUL (byte 0x00), which a text cannot hold, replaced by "
                              "\"?\": stored as \"Jo?hn\"\n");
  const auto records = RecordsOf(data);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(20, 5), "Jo?hn");
}

TEST(KvdValues, ARowOfCommasIsReportedAsABadRowAndLeavesNoFile) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("New.kvd"), csv = folder.file("wide.csv");
  // A row of 20 million empty values: far past the column limit, on purpose.
  const std::string commas(20'000'000, ',');  // NOLINT(bugprone-string-constructor)
  WriteFile(csv, "LNAME,FNAME\nSmith,Jo\n" + commas + "\nJones,Al\n");
  EXPECT_EQ(RunImport({data, csv, false, 0}, io.console), kFailure);
  EXPECT_EQ(io.err.str(), "kvd: " + csv + ":3: more than 256 values in the row; it is not read\nkvd: " + csv +
                              ": 1 bad row; nothing imported, " + data +
                              " was not made (--skip-bad adds the good rows)\n");
  EXPECT_FALSE(PathExists(data));
  io.err.str("");
  EXPECT_EQ(RunImport({data, csv, true, 0}, io.console), kSuccess) << io.err.str();
  EXPECT_EQ(RecordsOf(data).size(), 2u);
}

TEST(KvdExportAfterAKill, TheTemporaryFileLeftGoesAtTheNextExportThere) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Big.kvd"), csv = folder.file("out.csv");
  ASSERT_EQ(RunGenerate({data, 1'000'000, 1}, io.console), kSuccess);
  const auto temporaries = [&] {
    std::vector<std::string> found;
    for (const std::string& entry : folder.entries())
      if (entry.rfind("out.csv.kvd-tmp-", 0) == 0) found.push_back(entry);
    return found;
  };
  // An export killed while it writes leaves its temporary file...
  const pid_t exporter = testing::StartKvd({"export", data, csv}, folder.file("export.err"));
  ASSERT_GT(exporter, 0);
  int status = 0;
  while (temporaries().empty()) {
    ASSERT_EQ(::waitpid(exporter, &status, WNOHANG), 0) << "the export ended before it was killed";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(exporter, SIGKILL);
  ASSERT_EQ(::waitpid(exporter, &status, 0), exporter);
  ASSERT_EQ(temporaries().size(), 1u);
  // ...beside one of a writer that is still at work (this process, holding it locked).
  const std::string live = csv + ".kvd-tmp-" + std::to_string(::getpid());
  WriteFile(live, "LNAME\n");
  const int fd = ::open(live.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The next export to the same place removes the abandoned one only.
  const testing::Run run = RunKvd(folder, "export " + Quoted(data) + " " + Quoted(csv) + " --example LNAME=Smith");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(temporaries(), std::vector<std::string>{"out.csv.kvd-tmp-" + std::to_string(::getpid())});
  EXPECT_TRUE(PathExists(csv));
  ::close(fd);
}

TEST(KvdValues, AFileWhoseRecordNumbersAreUsedUpSaysSoInsteadOfBlamingARow) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Data.kvd"), csv = folder.file("in.csv");
  ASSERT_EQ(RunGenerate({data, 3, 1}, io.console), kSuccess);
  // Record 3 renumbered to the highest number there is, its key's record number with it.
  sqlite3* db = qor::testing::OpenPastTheGuard(data);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE records SET kvd_id = 9223372036854775807, kvd_key_BY_LNAME = "
                         "substr(kvd_key_BY_LNAME, 1, length(kvd_key_BY_LNAME) - 8) || X'FFFFFFFFFFFFFFFF' "
                         "WHERE kvd_id = 3",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(RunCheck({data, false}, io.console), kSuccess) << io.out.str() << io.err.str();
  WriteFile(csv, "LNAME,FNAME\nSmith,Jo\nJones,Al\n");
  const std::string usedUp = data +
                             ": record number 9223372036854775807, the highest there is, is taken: no record can be "
                             "numbered past it (an export and an import into a new file number the records anew)";
  io.err.str("");
  EXPECT_EQ(RunImport({data, csv, true, 0}, io.console), kFailure);
  EXPECT_EQ(io.err.str(), "kvd: " + usedUp + "; nothing imported, " + data + " is unchanged\n");
  io.err.str("");
  EXPECT_EQ(RunGenerate({data, 1, 1}, io.console), kFailure);
  EXPECT_EQ(io.err.str(), "kvd: " + usedUp + "; " + data + " is unchanged\n");
  EXPECT_EQ(RecordsOf(data).size(), 3u);
}

}  // namespace
}  // namespace kvd
