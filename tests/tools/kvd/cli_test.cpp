// The real kvd program, run as a person would run it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "kvd_test_support.h"

namespace kvd {
namespace {

using testing::ReadFile;
using testing::RecordsOf;
using testing::RunKvd;
using testing::TempFolder;
using testing::WriteFile;

// RunKvd takes its arguments as one string, so the quotes hold a path together as one argument;
// kvd's messages then show the path without them. The path itself must hold no single quote, since
// nothing is escaped here.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Waits (up to ten seconds) until process `pid` catches `signal`, as /proc tells.
bool WaitUntilCatching(pid_t pid, int signal) {
  // 1000 tries with 10 ms between them make the ten seconds. A status file that cannot be opened
  // gives no line and simply counts as "not yet".
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      // SigCgt is a hexadecimal mask in which signal n is bit n-1. SIGINT is 2, so a mask of 4002
      // shifted right by 1 gives 2001, whose lowest bit is 1: caught. SIGTERM is 15 and is looked
      // up in bit 14 the same way.
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(KvdProgram, HelpDescribesEverySubcommand) {
  TempFolder folder;
  const testing::Run help = RunKvd(folder, "--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* command : {"create", "import", "export", "count", "generate", "info", "check", "index"}) {
    // The spaces on both sides make this match the command's entry in the list, not the same
    // letters inside another word of the help.
    EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    const testing::Run sub = RunKvd(folder, std::string(command) + " --help");
    EXPECT_EQ(sub.exitCode, 0) << command;
    EXPECT_NE(sub.out.find(std::string("Usage: kvd ") + command), std::string::npos) << sub.out;
  }
  EXPECT_NE(RunKvd(folder, "import --help").out.find("--skip-bad"), std::string::npos);
  EXPECT_NE(RunKvd(folder, "generate --help").out.find("--seed"), std::string::npos);
  EXPECT_NE(RunKvd(folder, "check --help").out.find("--repair"), std::string::npos);
  EXPECT_NE(RunKvd(folder, "count --help").out.find("--example"), std::string::npos);
  EXPECT_NE(RunKvd(folder, "index --help").out.find("--sort"), std::string::npos);
}

TEST(KvdProgram, AWrongCommandLineIsAUsageError) {
  TempFolder folder;
  // In turn: no subcommand, an unknown one, a missing data file, a missing CSV file, and a count
  // that is no number. Exit code 2 sets these apart from the 1 of a command that was understood
  // but failed.
  for (const char* arguments : {"", "frobnicate", "create", "import only-one.kvd", "generate x.kvd many"}) {
    const testing::Run run = RunKvd(folder, arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_FALSE(run.err.empty()) << arguments;
  }
  EXPECT_EQ(RunKvd(folder, "frobnicate x.kvd").err, "kvd: no subcommand 'frobnicate'; see kvd --help\n");
  // The command line is refused before anything is made, so the folder is still empty.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

// Each subcommand's line of the table runs that subcommand, none another's.
TEST(KvdProgram, EachSubcommandDoesItsOwnWork) {
  // The cases share one data file and run in order, each building on the one before: count and
  // check expect the 3 records of generate, and import needs the CSV that export has just written.
  TempFolder folder;
  const std::string data = folder.file("Data.kvd"), csv = folder.file("all.csv");
  const struct {
    std::string arguments;
    std::string out;  // how its output starts
  } cases[] = {
      {"create " + Quoted(data), data + ": created, empty\n"},
      {"generate " + Quoted(data) + " 3 --seed 2", data + ": 3 records generated (seed 2)\n"},
      {"count " + Quoted(data), "3\n"},
      {"index " + Quoted(data) + " --sort CITYFROM", data + ": order DAT:BY_CITYFROM declared\n"},
      {"check " + Quoted(data), data + ": sound (3 records, keys agree with the records)\n"},
      {"export " + Quoted(data) + " " + Quoted(csv), data + ": 3 records written to " + csv + "\n"},
      {"import " + Quoted(data) + " " + Quoted(csv),
       csv + ": 3 rows added to " + data + ", 0 skipped, 0 with values cut or replaced\n"},
      {"info " + Quoted(data), data + "\nsize "},
  };
  for (const auto& c : cases) {
    const testing::Run run = RunKvd(folder, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.err;
    // Just the start is compared, because the output of info goes on with a size that this test
    // does not fix.
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.arguments;
  }
}

TEST(KvdProgram, MakesFillsExportsAndChecksAFile) {
  TempFolder folder;
  const std::string data = folder.file("Data.kvd"), copy = folder.file("Copy.kvd"), csv = folder.file("all.csv");

  testing::Run run = RunKvd(folder, "generate " + Quoted(data) + " 2000 --seed 5");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, data + ": 2,000 records generated (seed 5)\n");
  EXPECT_EQ(run.err, "");  // no progress bar when standard error is no terminal

  run = RunKvd(folder, "export " + Quoted(data));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Without a CSV argument export writes to standard output. rfind with position 0 can match at
  // the very start alone, so 0 here means "starts with".
  EXPECT_EQ(run.out.rfind("\"DAT:LNAME\",\"DAT:FNAME\"", 0), 0u);
  WriteFile(csv, run.out);

  // Copy.kvd does not exist yet; import makes it. Equal records below then show that nothing was
  // lost on the way through standard output and the CSV.
  run = RunKvd(folder, "import " + Quoted(copy) + " " + Quoted(csv));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, csv + ": 2,000 rows added to " + copy + ", 0 skipped, 0 with values cut or replaced\n");
  EXPECT_EQ(RecordsOf(copy), RecordsOf(data));

  run = RunKvd(folder, "info " + Quoted(copy));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("records   2,000\n"), std::string::npos) << run.out;

  run = RunKvd(folder, "check " + Quoted(copy));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, copy + ": sound (2,000 records, keys agree with the records)\n");
}

TEST(KvdProgram, BadInputGivesOneLineNamingTheFileAndLine) {
  TempFolder folder;
  const std::string data = folder.file("Data.kvd"), csv = folder.file("people.csv");
  WriteFile(csv, "LNAME,FNAME\nSmith,John\nDoe,\"Jane\n");
  const testing::Run run = RunKvd(folder, "import " + Quoted(data) + " " + Quoted(csv));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kvd: " + csv +
                         ":3: column 2: unterminated quote (the quoted value that starts on this line never ends); "
                         "nothing imported, " +
                         data + " was not made\n");
  // Neither a data file nor a leftover beside it may remain after the failed import.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"people.csv"});

  // Reading a file that is not there must fail and not create it.
  const testing::Run missing = RunKvd(folder, "info " + Quoted(data));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "kvd: " + data + ": no such file\n");
}

TEST(KvdProgram, AnInterruptedRunLeavesTheFileAsItWas) {
  TempFolder folder;
  const std::string made = folder.file("Made.kvd"), kept = folder.file("Kept.kvd");
  ASSERT_EQ(RunKvd(folder, "generate " + Quoted(kept) + " 10").exitCode, 0);
  const auto before = RecordsOf(kept);
  // The signals of a user's Ctrl-C, a kill, and a closed terminal.
  const struct {
    // A reference is enough because made and kept outlive the table; the loop later tells the two
    // situations apart by comparing the path.
    const std::string& file;
    int signal;
  } cases[] = {{made, SIGINT}, {kept, SIGINT}, {made, SIGTERM}, {made, SIGHUP}, {kept, SIGHUP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + strsignal(c.signal));
    const std::string err = folder.file("spawn.err");
    // Far more records than it can add before the signal comes.
    const pid_t pid = testing::StartKvd({"generate", c.file, "100000000"}, err);
    ASSERT_GT(pid, 0);
    // A signal sent before kvd has its handler in place would end it by the default action, and
    // the exit checks below would fail for the wrong reason.
    EXPECT_TRUE(WaitUntilCatching(pid, c.signal));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into its records
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // True if kvd ended by itself after catching the signal; a process killed by the signal has no
    // exit code to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string message = ReadFile(err);
    // Removed so that the next case reads the messages of its own run.
    std::filesystem::remove(err);
    if (c.file == made) {
      EXPECT_EQ(message, "kvd: " + made + ": interrupted; " + made + " was not made\n");
      // The test is on the start of the name, so a side file such as "Made.kvd-journal" would be
      // found as well as the data file.
      for (const std::string& entry : folder.entries())
        EXPECT_EQ(entry.rfind("Made.kvd", 0), std::string::npos) << entry;
    } else {
      EXPECT_EQ(message, "kvd: " + kept + ": interrupted; " + kept + " is unchanged\n");
      EXPECT_EQ(RecordsOf(kept), before);
    }
  }
}

}  // namespace
}  // namespace kvd
