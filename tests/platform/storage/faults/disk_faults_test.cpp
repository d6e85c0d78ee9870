// Operations under a failing disk: each I/O call of the operation (read, write, sync,
// truncate, lock) fails in turn, once or for good. After every failure the failure is
// reported, never success; the file passes SQLite's integrity check and holds exactly
// its state before or after the operation; and the program goes on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_check.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "tests/platform/storage/person_file.h"
#include "tests/support/fault_vfs.h"
#include "tests/tools/kvd/kvd_test_support.h"

namespace {

using kvd::testing::CapturedConsole;
using kvd::testing::RecordsOf;
using kvd::testing::WriteFile;
using qor::testing::FaultyDisk;
using qor::testing::TempFolder;
using storage_test::PersonFile;

// The most I/O calls any operation here makes; a loop that gets this far is broken.
constexpr long kMostCalls = 3000;

// SQLite's integrity check of the file, on a connection of its own ("ok" when sound).
std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  // The results of opening and preparing are not tested here: if either fails, check stays null,
  // the loop reads no row and the empty result differs from "ok".
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* check = nullptr;
  std::string result;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  while (sqlite3_step(check) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  sqlite3_finalize(check);
  sqlite3_close(db);
  return result;
}

// Runs `operation` with the n-th I/O call failing, for n = 1, 2, ... until the operation
// makes fewer calls than n; after each run `verify(succeeded, n)` judges the outcome with
// the disk sound again. Both a passing fault and a disk that stays broken are tried.
template <typename Operation, typename Verify>
void FailEveryCallInTurn(Operation operation, Verify verify) {
  FaultyDisk& disk = FaultyDisk::Install();
  for (const bool persistent : {false, true}) {
    // Declared outside the loop because the checks after it need the final value: an operation
    // with 7 calls meets the fault for n = 1 to 7, runs undisturbed at n = 8 and leaves n at 8.
    long n = 1;
    for (; n < kMostCalls; ++n) {
      SCOPED_TRACE((persistent ? "every I/O call from call " : "only I/O call ") + std::to_string(n) + " failing");
      disk.failNth(n, persistent);
      const bool succeeded = operation();
      // Read before disarming; the disk is then disarmed before verify, whose own reads must not
      // meet the fault. verify gets this flag, not n.
      const bool fired = disk.fired();
      disk.disarm();
      verify(succeeded, fired);
      // A fault that did not fire means the operation made fewer than n calls, so each has had its
      // turn; verify has already judged this undisturbed run.
      if (!fired) break;
    }
    EXPECT_LT(n, kMostCalls);
    EXPECT_GT(n, 3) << "the operation made almost no I/O calls: the faulty disk is not in its way";
  }
}

// Installs the faulty disk before a test opens anything, so that every connection goes
// through it.
class DiskFaults : public ::testing::Test {
 protected:
  void SetUp() override { FaultyDisk::Install(); }
};

TEST_F(DiskFaults, KvdImportAddsAllRowsOrNone) {
  TempFolder folder;
  CapturedConsole io;
  const std::string data = folder.file("Data.kvd"), fresh = folder.file("New.kvd"), csv = folder.file("in.csv");
  std::string rows = "LNAME,FNAME,LA_DATE\n";
  for (int i = 0; i < 40; ++i)
    rows += "Name" + std::to_string(i) + ",First,2020-01-0" + std::to_string(1 + i % 9) + "\n";
  WriteFile(csv, rows);
  ASSERT_EQ(kvd::RunGenerate({data, 25, 1}, io.console), kvd::kSuccess);
  const auto before = RecordsOf(data);
  {
    // The wanted outcome is made on a second file generated with the same arguments, so data still
    // has its 25 records when the rounds begin.
    const std::string sample = folder.file("Sample.kvd");
    ASSERT_EQ(kvd::RunGenerate({sample, 25, 1}, io.console), kvd::kSuccess);
    ASSERT_EQ(kvd::RunImport({sample, csv, false, 0}, io.console), kvd::kSuccess);
  }
  const auto after = RecordsOf(folder.file("Sample.kvd"));
  ASSERT_EQ(after.size(), 65u);

  for (const std::string& target : {data, fresh}) {
    SCOPED_TRACE(target);
    FailEveryCallInTurn(
        [&] {
          // Emptied for each run, so that a message left by an earlier one cannot pass for this
          // run's report.
          io.err.str("");
          return kvd::RunImport({target, csv, false, 0}, io.console) == kvd::kSuccess;
        },
        [&](bool succeeded, bool fired) {
          if (!succeeded) {
            EXPECT_NE(io.err.str(), "") << "a failure must be reported";
          }
          if (!fired) {
            EXPECT_TRUE(succeeded) << io.err.str();
          }
          const bool exists = qor::testing::PathExists(target);
          // The import may fail before the file is made; a missing file is accepted only together
          // with a reported failure.
          if (target == fresh && !exists) {
            EXPECT_FALSE(succeeded);
          } else {
            ASSERT_TRUE(exists);
            EXPECT_EQ(IntegrityOf(target), "ok");
            const auto now = RecordsOf(target);
            const auto& wanted = target == data ? before : std::vector<std::string>{};
            if (succeeded) {
              EXPECT_EQ(now.size(), target == data ? after.size() : 40u);
            } else {
              // A reported failure may still leave all rows in place, but nothing between: data
              // holds its 25 records as before or 65, fresh 0 or 40.
              EXPECT_TRUE(now == wanted || now.size() == (target == data ? after.size() : 40u))
                  << now.size() << " records";
            }
          }
          // Back to the state before for the next round.
          if (target == data) {
            std::filesystem::remove(data);
            // The same arguments as the first time, because the next round compares the records
            // with before and needs them produced again.
            ASSERT_EQ(kvd::RunGenerate({data, 25, 1}, io.console), kvd::kSuccess);
          } else {
            std::filesystem::remove(fresh);
            std::filesystem::remove(fresh + "-holds");
          }
        });
  }
}

// Every name read through `file` by its name key, in order; empty when the open fails.
std::vector<std::string> NamesIn(PersonFile& people) {
  std::vector<std::string> names;
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  // A failed open gives one entry with the message, which equals no expected list of names, so the
  // comparison fails and shows the reason.
  if (qor::ERRCODE() != 0) return {"open failed: " + qor::FILEERRORMSG()};
  qor::FILE_SETk(people.byName());
  // Any error ends the loop, not only the end of the file, so a failed read shows as a short list.
  for (qor::FILE_NEXT(people.file); qor::ERRCODE() == 0; qor::FILE_NEXT(people.file)) names.push_back(people.name());
  qor::FILE_CLOSE(people.file);
  return names;
}

// Leaves the file closed, as the callers need: they copy it or open it themselves afterwards. The
// name doubles as the code, so codes differ as the names do.
void MakePeople(PersonFile& people, int count, const std::string& prefix) {
  qor::FILE_CREATE(people.file);
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
  for (int i = 0; i < count; ++i) people.add(prefix + std::to_string(i), "Town", 20 + i, prefix + std::to_string(i));
  qor::FILE_CLOSE(people.file);
}

TEST_F(DiskFaults, ATransactionOverTwoFilesCommitsBothOrNeither) {
  TempFolder folder;
  PersonFile first(folder.file("first.kvd")), second(folder.file("second.kvd"));
  MakePeople(first, 3, "A");
  MakePeople(second, 3, "B");
  // Copies to start each round from, cheaper than making the files again.
  std::filesystem::copy_file(first.file.name(), folder.file("first.copy"));
  std::filesystem::copy_file(second.file.name(), folder.file("second.copy"));
  auto reset = [&] {
    for (const auto* people : {&first, &second}) {
      const std::string& path = people->file.name();
      // Journals left by a failed round belong to the file being replaced; SQLite could apply them
      // to the restored copy on opening it.
      for (const char* journal : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + journal);
      // Cutting 4 characters takes off ".kvd", so first.kvd is restored from first.copy.
      std::filesystem::copy_file(path.substr(0, path.size() - 4) + ".copy", path,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  };
  const auto firstBefore = NamesIn(first), secondBefore = NamesIn(second);
  FailEveryCallInTurn(
      [&] {
        int failures = 0;
        auto step = [&] { failures += qor::ERRCODE() != 0; };
        qor::FILE_OPEN(first.file, qor::OpenMode::ReadWriteShared), step();
        qor::FILE_OPEN(second.file, qor::OpenMode::ReadWriteShared), step();
        qor::FILE_SET_PROPERTY(first.file, qor::prop::Transaction, 0, "1"), step();
        qor::FILE_SET_PROPERTY(second.file, qor::prop::Transaction, 0, "1"), step();
        qor::LOGOUT(1), step();
        // step only reads ERRCODE, so this is still the outcome of LOGOUT; when it failed, nothing
        // is added, committed or rolled back.
        const bool framed = qor::ERRCODE() == 0;
        for (int i = 0; i < 2 && framed; ++i) {
          first.add("New" + std::to_string(i), "Town", 1, "N" + std::to_string(i)), step();
          second.add("New" + std::to_string(i), "Town", 1, "N" + std::to_string(i)), step();
        }
        if (framed) {
          // failures also counts the steps before LOGOUT, so a single failed open or property
          // leads to ROLLBACK just as a failed add does.
          if (failures == 0) {
            qor::COMMIT(), step();
          } else {
            qor::ROLLBACK();
          }
        }
        qor::FILE_CLOSE(first.file);
        qor::FILE_CLOSE(second.file);
        return framed && failures == 0;
      },
      [&](bool succeeded, bool fired) {
        if (!fired) {
          EXPECT_TRUE(succeeded);
        }
        const auto firstNow = NamesIn(first), secondNow = NamesIn(second);
        EXPECT_EQ(IntegrityOf(first.file.name()), "ok");
        EXPECT_EQ(IntegrityOf(second.file.name()), "ok");
        const bool bothBefore = firstNow == firstBefore && secondNow == secondBefore;
        const bool bothAfter = firstNow.size() == 5 && secondNow.size() == 5;
        // Each file starts with 3 names and gains 2, so 5 and 5 is the state after and the old
        // lists the state before. A split result such as 5 and 3 fails whatever was reported.
        EXPECT_TRUE(succeeded ? bothAfter : bothBefore || bothAfter)
            << firstNow.size() << " and " << secondNow.size() << " records";
        reset();
      });
}

TEST_F(DiskFaults, RebuildingTheKeysLeavesThemAsTheyWereOrRebuilt) {
  TempFolder folder;
  PersonFile people(folder.file("people.kvd"));
  MakePeople(people, 60, "P");
  const auto before = NamesIn(people);
  FailEveryCallInTurn(
      [&] {
        qor::FILE_BUILDf(people.file);
        return qor::ERRCODE() == 0;
      },
      [&](bool succeeded, bool fired) {
        if (!fired) {
          EXPECT_TRUE(succeeded) << qor::FILEERRORMSG();
        }
        if (!succeeded) {
          EXPECT_NE(qor::FILEERRORMSG(), "");
        }
        EXPECT_EQ(IntegrityOf(people.file.name()), "ok");
        const qor::FileCheckReport report = qor::FILE_CHECK(people.file);
        EXPECT_TRUE(report.sound()) << (report.problems.empty() ? qor::FILEERRORMSG() : report.problems[0]);
        // Read through the name key, so an unchanged list shows that key working as well as the
        // records kept. Both outcomes leave the same list, so the rounds need no reset.
        EXPECT_EQ(NamesIn(people), before);
      });
}

TEST_F(DiskFaults, AFailedViewReadIsReportedAndTheViewReadsOnAfterwards) {
  TempFolder folder;
  PersonFile people(folder.file("people.kvd"));
  MakePeople(people, 40, "P");
  const auto all = NamesIn(people);
  // Opened only after NamesIn, which opens and closes the file itself, and then kept open, so
  // later rounds go on with a view that has already met failures.
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadShared);
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::View view(people.file);
  qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
  // Must give the same order as the name key behind all (P0, P1, P10 and so on), or the
  // comparisons below would fail without any fault.
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  qor::FILE_BUFFER(view, 5, 1, 1, 0);
  auto readAll = [&](std::vector<std::string>& names) {
    qor::VIEW_SETvl(view, 0);
    for (qor::FILE_NEXT(view); qor::ERRCODE() == 0; qor::FILE_NEXT(view)) names.push_back(people.name());
    // Only NoRecord, the end of the view, counts as a whole read; any other code means the loop
    // stopped early.
    return qor::ERRCODE() == qor::err::NoRecord;
  };
  FailEveryCallInTurn(
      [&] {
        std::vector<std::string> names;
        const bool whole = readAll(names);
        if (!whole) {
          EXPECT_NE(qor::FILEERRORMSG(), "");
        }
        // What was read before the failure was read right.
        EXPECT_EQ(names, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(names.size())));
        return whole;
      },
      [&](bool succeeded, bool fired) {
        if (!fired) {
          EXPECT_TRUE(succeeded);
        }
        std::vector<std::string> names;
        // The same view, neither closed nor reopened, must deliver all 40 names once the disk
        // works again.
        EXPECT_TRUE(readAll(names)) << qor::FILEERRORMSG();
        EXPECT_EQ(names, all);
      });
  qor::FILE_CLOSE(view);
  qor::FILE_CLOSE(people.file);
}

}  // namespace
