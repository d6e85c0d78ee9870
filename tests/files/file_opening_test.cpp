// File manager opening: counted and delayed opens, the recovery steps of the open
// (denied access, a missing file, a damaged key index) and closing, on real files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "files/file_manager.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"
#include "tests/files/files_test_support.h"

namespace quillet {
namespace {

using namespace files_test;

class FileOpeningTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    SetUpManager(tickets_, ticketFile_, errors_);
    tickets_.LOCKRECOVER = 0;  // another station's exclusive open is not waited for here
  }
  // Whether the runtime's file is open now: the record count needs an open file.
  bool RuntimeOpen() {
    qor::RECORDS(ticketFile_.file);
    return qor::ERRCODE() == 0;
  }
  // Writes through the runtime and not the manager, so the manager's usage counts stay untouched.
  // The file must exist already, and it is closed again so that the test starts from a closed
  // file.
  void AddTickets(std::initializer_list<int> numbers) {
    qor::FILE_OPEN(ticketFile_.file, qor::OpenMode::ReadWriteShared);
    for (int number : numbers) {
      qor::FILE_CLEAR(ticketFile_.file);
      ticketFile_.record.NUMBER = number;
      Store(ticketFile_.record.NAME, "Name" + std::to_string(number));
      qor::FILE_ADDf(ticketFile_.file);
      // A failed ASSERT leaves only this helper, not the calling test, which goes on with the file
      // still open.
      ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    }
    qor::FILE_CLOSE(ticketFile_.file);
  }
  // Many tickets, added in one transaction so that it goes fast.
  void AddManyTickets(int count) {
    qor::FILE_OPEN(ticketFile_.file, qor::OpenMode::ReadWriteShared);
    qor::FILE_SET_PROPERTY(ticketFile_.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(2);
    for (int number = 1; number <= count; ++number) {
      qor::FILE_CLEAR(ticketFile_.file);
      ticketFile_.record.NUMBER = number;
      // Spreads the names so that name order differs from number order: with 50 tickets, numbers
      // 1, 2 and 3 get Name19, Name38 and Name7. As 7919 and 50 have no common factor, all 50
      // names differ.
      Store(ticketFile_.record.NAME, "Name" + std::to_string(number * 7919 % count));
      qor::FILE_ADDf(ticketFile_.file);
    }
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    qor::FILE_CLOSE(ticketFile_.file);
  }
  static constexpr int kDamageableTickets = 50;
  std::string Path() const { return dir_.file("tickets.kvd"); }
  // The fixed start of error 23, up to the runtime's own error text. Comparing rfind(start, 0)
  // with 0 asks whether a message begins with it.
  std::string AccessErrorStart() const { return "File (" + Path() + ") could not be opened.  Error: "; }

  DeclaredFile<Ticket> ticketFile_{TicketDeclaration(dir_.file("tickets.kvd"))};
  FileManager tickets_;
};

TEST_F(FileOpeningTest, OpensAreCountedAndTheLastCloseCloses) {
  CreateFile(ticketFile_.file);
  // The counts must come out the same whether the file opens at once or later. OPENED counts the
  // calls of OpenFile, while USED tells whether the file is really open.
  for (std::uint8_t lazy : {0, 1}) {
    SCOPED_TRACE(lazy);
    tickets_.LAZYOPEN = lazy;
    EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
    EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
    // With a delayed open this is the step that opens the file; otherwise it finds it open. It is
    // not counted, so OPENED stays 2.
    EXPECT_EQ(tickets_.EnsureOpen(), Outcome::Proceed);
    EXPECT_EQ(tickets_.Usage().OPENED, 2);
    EXPECT_EQ(tickets_.CloseFile(), Outcome::Proceed);
    // One of the two opens is still outstanding, so the first close only lowers the count.
    EXPECT_TRUE(RuntimeOpen());
    EXPECT_EQ(tickets_.Usage().USED, 1);
    EXPECT_EQ(tickets_.CloseFile(), Outcome::Proceed);
    EXPECT_FALSE(RuntimeOpen());
    EXPECT_EQ(tickets_.Usage().USED, 0);
    EXPECT_EQ(tickets_.CloseFile(), Outcome::Proceed);  // a third close does nothing
    EXPECT_EQ(tickets_.Usage().OPENED, 0);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FileOpeningTest, LazyOpenReportsAMissingFileAtTheFirstUse) {
  tickets_.CREATE = 0;
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  EXPECT_FALSE(RuntimeOpen());
  EXPECT_TRUE(Messages().empty());
  // The first read carries out the delayed open, so the missing file ends the program here and not
  // at OpenFile.
  EXPECT_THROW(tickets_.ReadNextRecord(true), qor::Halted);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind(AccessErrorStart(), 0), 0u) << Messages()[0];
  EXPECT_NE(Messages()[0].find("File Not Found"), std::string::npos) << Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(FileOpeningTest, UseBeforeAnyOpenIsError39EvenInAnotherThread) {
  CreateFile(ticketFile_.file);
  bool halted = false;
  std::thread other([&] {
    // Caught inside the thread, because an exception that leaves a thread's function ends the
    // whole process. The flag is read only after join, when the thread can no longer write it.
    try {
      tickets_.ReadNextRecord(true);
    } catch (const qor::Halted&) {
      halted = true;
    }
  });
  other.join();
  EXPECT_TRUE(halted);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Attempt to use file (" + Path() + ") before it was opened", 0), 0u) << Messages()[0];
  EXPECT_FALSE(RuntimeOpen());
}

TEST_F(FileOpeningTest, AThreadUsesTheSharedOpenWhenTheDriverKeepsOneFileForAll) {
  // KORVANTE keeps one instance of a file for all threads (file property 31893 is 0),
  // so the main thread's open serves another thread too.
  CreateFile(ticketFile_.file);
  AddTickets({4});
  ASSERT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  // Starts as a value the test does not expect, so Proceed can only come from the read in the
  // other thread.
  Outcome read = Outcome::Halt;
  std::thread other([&] { read = tickets_.ReadNextRecord(true); });
  other.join();
  EXPECT_EQ(read, Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 4);
  tickets_.CloseFile();
}

// The same missing file is tried with both settings. The single message at the end belongs to the
// second try, as creating the file says nothing.
TEST_F(FileOpeningTest, AMissingFileIsCreatedOnlyWhenAllowed) {
  tickets_.LAZYOPEN = 0;
  tickets_.CREATE = 1;
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  EXPECT_TRUE(std::filesystem::exists(Path()));
  EXPECT_TRUE(RuntimeOpen());
  EXPECT_TRUE(Messages().empty());
  tickets_.CloseFile();

  std::filesystem::remove(Path());
  tickets_.CREATE = 0;
  EXPECT_THROW(tickets_.OpenFile(), qor::Halted);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind(AccessErrorStart(), 0), 0u) << Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(Path()));
  ASSERT_EQ(backend_->halts().size(), 1u);
}

// The folder is missing, so creating the file fails as well. The message then speaks of creating,
// not of a file that could not be opened.
TEST_F(FileOpeningTest, AFileThatCannotBeCreatedEndsTheProgramWithError10) {
  const std::string path = dir_.file("no-such-folder/tickets.kvd");
  DeclaredFile<Ticket> nowhere(TicketDeclaration(path));
  FileManager manager;
  SetUpManager(manager, nowhere, errors_);
  manager.LAZYOPEN = 0;
  EXPECT_THROW(manager.OpenFile(), qor::Halted);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Error: (", 0), 0u) << Messages()[0];
  EXPECT_NE(Messages()[0].find(") creating " + path + "."), std::string::npos) << Messages()[0];
  // This manager is local to the test and has to leave the registry before it is destroyed.
  manager.Teardown();
}

// The open falls back in steps: write access is refused, read-only access works, and the user is
// told once. Reading then goes on as usual, while adding a record is reported without ending the
// program.
TEST_F(FileOpeningTest, AFileWithoutWriteAccessOpensReadOnlyAfterOneMessage) {
  CreateFile(ticketFile_.file);
  AddTickets({1, 2});
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  tickets_.LAZYOPEN = 0;
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Could not get write access to " + Path() + " so trying read-only."});
  // The fallback changes the manager's own open mode, which is why the later open does not try for
  // write access again.
  EXPECT_EQ(tickets_.OPENMODE, qor::OpenMode::ReadShared);
  EXPECT_EQ(tickets_.ReadNextRecord(true), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 1);

  ticketFile_.record.NUMBER = 9;
  EXPECT_EQ(tickets_.AddRecord(), Outcome::Notified);  // error 4: the file is read only
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].rfind("An error was experienced during the creation of a record. Error: ", 0), 0u);

  // Read only for good: the next open asks for nothing more and says nothing.
  tickets_.CloseFile();
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  EXPECT_EQ(Messages().size(), 2u);
  tickets_.CloseFile();
}

TEST_F(FileOpeningTest, AccessDeniedAlsoReadOnlyEndsTheProgramWithError23Alone) {
  CreateFile(ticketFile_.file);
  Station exclusive({"exclusive", Path()});
  // The other station must hold the file before the open is tried, or the open could succeed by
  // being first.
  ASSERT_TRUE(exclusive.WaitReady());
  tickets_.LAZYOPEN = 0;
  // Write access and then read-only access are both denied. The read-only message has to wait for
  // the result of the second try, or the user would see two messages for one failure.
  EXPECT_THROW(tickets_.OpenFile(), qor::Halted);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u) << "no \"trying read-only\" for a file that cannot be read either";
  EXPECT_EQ(messages[0].rfind(AccessErrorStart(), 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("Access Denied"), std::string::npos) << messages[0];
}

TEST_F(FileOpeningTest, AnExclusiveOpenElsewhereIsWaitedForAsLongAsLockRecoverAsks) {
  CreateFile(ticketFile_.file);
  // Held by pointer so that the releasing thread can end the other station while the main thread
  // is still waiting in OpenFile.
  auto exclusive = std::make_unique<Station>(std::vector<std::string>{"exclusive", Path()});
  ASSERT_TRUE(exclusive->WaitReady());
  tickets_.LAZYOPEN = 0;
  // Long enough to outlast the 400 milliseconds for which the file stays blocked.
  tickets_.LOCKRECOVER = 5;
  // Taken before the releasing thread starts, so a successful open cannot measure less than its
  // 400 milliseconds.
  const auto start = std::chrono::steady_clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    exclusive.reset();  // the other station closes the file
  });
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  release.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_TRUE(Messages().empty());
  tickets_.CloseFile();
}

TEST_F(FileOpeningTest, AReadOnlyOpenThatIsDeniedGoesStraightToError23) {
  CreateFile(ticketFile_.file);
  Station exclusive({"exclusive", Path()});
  ASSERT_TRUE(exclusive.WaitReady());
  tickets_.LAZYOPEN = 0;
  // There is no lower access to fall back to from here, so the first denial is final.
  tickets_.OPENMODE = qor::OpenMode::ReadShared;
  EXPECT_THROW(tickets_.OpenFile(), qor::Halted);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind(AccessErrorStart(), 0), 0u) << Messages()[0];
}

TEST_F(FileOpeningTest, AFileOpenAlreadyCountsAsOpened) {
  CreateFile(ticketFile_.file);
  qor::FILE_OPEN(ticketFile_.file, qor::OpenMode::ReadWriteShared);
  tickets_.LAZYOPEN = 0;
  // That the file is open already counts as success, and the manager takes the open over: its own
  // close below closes the file for the runtime too.
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);  // the runtime answers 52
  EXPECT_EQ(tickets_.Usage().USED, 1);
  EXPECT_TRUE(Messages().empty());
  tickets_.CloseFile();
  EXPECT_FALSE(RuntimeOpen());
}

// A caller may fill key fields between OpenFile and the first use. The open that happens in
// between must not clear them, or the search would start from empty values.
TEST_F(FileOpeningTest, TheDelayedOpenKeepsTheRecordBuffer) {
  CreateFile(ticketFile_.file);
  tickets_.OpenFile();
  ticketFile_.record.NUMBER = 77;
  Store(ticketFile_.record.NAME, "Kept");
  EXPECT_EQ(tickets_.EnsureOpen(), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 77);
  EXPECT_EQ(Trimmed(ticketFile_.record.NAME, sizeof ticketFile_.record.NAME), "Kept");
  tickets_.CloseFile();
}

// Breaks the root page of the name key's index of a closed file, as a crash or a bad
// disk would: its first cell pointer points outside the page. The driver then finds the
// key file invalid while the records themselves are sound.
void DamageNameIndex(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // Stay 0 when a query gives no row, so the assertions below stop before anything is written.
  long long pageSize = 0, root = 0;
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr);
  if (sqlite3_step(statement) == SQLITE_ROW) pageSize = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'kvd_index_BY_NAME'", -1, &statement,
                     nullptr);
  if (sqlite3_step(statement) == SQLITE_ROW) root = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  ASSERT_GT(pageSize, 100);
  // Page 1 is ruled out because it starts with the 100-byte database header, which would shift the
  // offsets used below.
  ASSERT_GT(root, 1);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // Pages count from 1: with pages of 4096 bytes, root page 5 starts at 4 * 4096 = 16384.
  file.seekg((root - 1) * pageSize);
  char type = 0;
  file.read(&type, 1);
  // The first byte of the page tells its kind. 0x02 is an interior index page with a 12-byte
  // header; a leaf has 8 bytes. The cell pointers follow directly.
  const long long cellPointers = type == 0x02 ? 12 : 8;  // interior pages have a longer header
  // Also needed for the stream itself, which must be repositioned between reading and writing.
  file.seekp((root - 1) * pageSize + cellPointers);
  // Cell pointers are two bytes wide, so this one reads 65535, far past the end of a 4096-byte
  // page.
  const char outside[2] = {'\xFF', '\xFF'};
  file.write(outside, 2);
}

TEST_F(FileOpeningTest, ADamagedKeyIndexIsReportedRebuiltAndOpened) {
  CreateFile(ticketFile_.file);
  AddManyTickets(kDamageableTickets);
  DamageNameIndex(Path());
  tickets_.LAZYOPEN = 0;
  EXPECT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  // One message and then success: the user is told, the key is rebuilt, and the open is completed
  // within the same call.
  EXPECT_EQ(Messages(), std::vector<std::string>{Path() + " key file is invalid. Key must be rebuilt."});
  int read = 0;
  // Reads in the order of the name key, the one that was damaged. Reaching all 50 tickets shows
  // that the rebuilt index has lost none.
  qor::FILE_SETk(ticketFile_.key(2));
  while (tickets_.ReadNextRecord(true) == Outcome::Proceed) ++read;
  EXPECT_EQ(read, kDamageableTickets);
  tickets_.CloseFile();
}

TEST_F(FileOpeningTest, AKeyIndexThatCannotBeRebuiltEndsTheProgramWithError26) {
  CreateFile(ticketFile_.file);
  AddManyTickets(kDamageableTickets);
  DamageNameIndex(Path());
  // Has to come after the damage, which needs to write to the file.
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_read);
  tickets_.LAZYOPEN = 0;
  EXPECT_THROW(tickets_.OpenFile(), qor::Halted);
  const auto messages = Messages();
  // Each message marks one step: write access is refused, the read-only open finds the broken key,
  // and the rebuild fails because it would have to write. Only the last one ends the program.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Could not get write access to " + Path() + " so trying read-only.");
  EXPECT_EQ(messages[1], Path() + " key file is invalid. Key must be rebuilt.");
  EXPECT_EQ(messages[2].rfind("Error: (Access Denied", 0), 0u) << messages[2];
  EXPECT_NE(messages[2].find("repairing key for " + Path() + "."), std::string::npos) << messages[2];
}

}  // namespace
}  // namespace quillet
