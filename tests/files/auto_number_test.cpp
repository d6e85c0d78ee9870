// Automatic numbering of key components: the highest number in the file plus one,
// claimed by adding the record at once; retried when another station takes the number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_manager.h"
#include "platform/storage/file_services.h"
#include "tests/files/files_test_support.h"

namespace quillet {
namespace {

using namespace files_test;

// Each test puts records into the files directly with PutTickets and PutLine, which bypass
// numbering, and then has a FileManager number a new record. A file and its manager share one
// record buffer: a test fills fields in it, PrepareNewRecord or ReserveAutoNumber leaves the
// number there, and AddRecord completes the record already claimed. Because every read or clear
// overwrites that buffer, assigned numbers are checked before Lines walks the file.
class AutoNumberTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    CreateFile(ticketFile_.file);
    CreateFile(lineFile_.file);
    // The list has one entry per key, giving the position of the component to number, with 0 for
    // none. So {2} numbers the second component of key 1, and {0, 0, 2} the second component of
    // key 3.
    SetUpManager(tickets_, ticketFile_, errors_, {1});  // TIC:NUMBER numbered
    SetUpManager(lines_, lineFile_, errors_, {2});      // LIN:LINE numbered per customer
    for (FileManager* manager : {&tickets_, &lines_}) {
      ASSERT_EQ(manager->OpenFile(), Outcome::Proceed);
      ASSERT_EQ(manager->EnsureOpen(), Outcome::Proceed);  // the tests also use the files directly
    }
  }
  void TearDown() override {
    tickets_.CloseFile();
    lines_.CloseFile();
    FilesTest::TearDown();
  }
  // The clear keeps fields of an earlier record out of the new one. A failing ASSERT returns only
  // from this helper, so the calling test still runs on.
  void PutTickets(std::initializer_list<int> numbers) {
    for (int number : numbers) {
      qor::FILE_CLEAR(ticketFile_.file);
      ticketFile_.record.NUMBER = number;
      qor::FILE_ADDf(ticketFile_.file);
      ASSERT_EQ(qor::ERRCODE(), 0);
    }
  }
  // Each call needs a code not yet in the file, since codes are unique across all customers.
  void PutLine(int customer, int line, const std::string& code) {
    qor::FILE_CLEAR(lineFile_.file);
    lineFile_.record.CUSTOMER = customer;
    lineFile_.record.LINE = line;
    Store(lineFile_.record.CODE, code);
    qor::FILE_ADDf(lineFile_.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  // A new line of `customer` with `code`, numbered by PrepareNewRecord.
  Outcome NewLine(int customer, const std::string& code) {
    qor::FILE_CLEAR(lineFile_.file);
    lineFile_.record.CUSTOMER = customer;
    Store(lineFile_.record.CODE, code);
    return lines_.PrepareNewRecord(true);
  }
  std::vector<std::pair<int, int>> Lines() {
    std::vector<std::pair<int, int>> all;
    qor::FILE_SETk(lineFile_.key(1));
    for (qor::FILE_NEXT(lineFile_.file); qor::ERRCODE() == 0; qor::FILE_NEXT(lineFile_.file)) {
      all.emplace_back(lineFile_.record.CUSTOMER, lineFile_.record.LINE);
    }
    return all;
  }

  // The files are declared before the managers and so destroyed after them, because the managers
  // refer to these files and their buffers.
  DeclaredFile<Ticket> ticketFile_{TicketDeclaration(dir_.file("tickets.kvd"))};
  DeclaredFile<OrderLine> lineFile_{OrderLineDeclaration(dir_.file("lines.kvd"))};
  FileManager tickets_;
  FileManager lines_;
};

TEST_F(AutoNumberTest, ASingleComponentGetsTheHighestNumberPlusOne) {
  EXPECT_EQ(tickets_.HASAUTOINC, 1);
  struct Case {
    std::vector<int> existing;
    int expected;
  };
  // An empty file starts at 1. With 1, 2 and 7 present the result is 8: the gap at 3 is not
  // filled.
  const Case cases[] = {{{}, 1}, {{1, 2, 7}, 8}};
  for (const Case& c : cases) {
    // The file is made anew for each case. Otherwise the record claimed in the first case would
    // still be there and spoil the count of the second.
    tickets_.CloseFile();
    CreateFile(ticketFile_.file);
    ASSERT_EQ(tickets_.OpenFile(), Outcome::Proceed);
    ASSERT_EQ(tickets_.EnsureOpen(), Outcome::Proceed);
    for (int number : c.existing) PutTickets({number});
    // Set after PutTickets, which clears the buffer, and before numbering, to show that the search
    // for the highest number does not lose what the user has entered.
    Store(ticketFile_.record.NAME, "New");
    ASSERT_EQ(tickets_.PrepareNewRecord(true), Outcome::Proceed);
    EXPECT_EQ(ticketFile_.record.NUMBER, c.expected);
    EXPECT_EQ(Trimmed(ticketFile_.record.NAME, sizeof ticketFile_.record.NAME), "New");        // the buffer came back
    EXPECT_EQ(qor::RECORDS(ticketFile_.file), static_cast<long long>(c.existing.size()) + 1);  // claimed at once
    EXPECT_EQ(tickets_.AddRecord(), Outcome::Proceed);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(AutoNumberTest, ALineIsNumberedWithinItsCustomer) {
  PutLine(12, 1, "A");
  PutLine(12, 2, "B");
  PutLine(13, 5, "C");
  ASSERT_EQ(NewLine(12, "D"), Outcome::Proceed);
  EXPECT_EQ(lineFile_.record.LINE, 3);
  ASSERT_EQ(lines_.AddRecord(), Outcome::Proceed);
  ASSERT_EQ(NewLine(11, "E"), Outcome::Proceed);  // no line of customer 11 yet
  EXPECT_EQ(lineFile_.record.LINE, 1);
  ASSERT_EQ(lines_.AddRecord(), Outcome::Proceed);
  ASSERT_EQ(NewLine(14, "F"), Outcome::Proceed);  // after every other customer
  EXPECT_EQ(lineFile_.record.LINE, 1);
  ASSERT_EQ(lines_.AddRecord(), Outcome::Proceed);
  EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{11, 1}, {12, 1}, {12, 2}, {12, 3}, {13, 5}, {14, 1}}));
}

TEST_F(AutoNumberTest, ADescendingComponentOfACaseBlindKeyIsNumberedWithinItsValue) {
  // TIC:BY_CITY is (CITY ignoring case, NUMBER descending); number within the city.
  DeclaredFile<Ticket> byCityFile(TicketDeclaration(dir_.file("by-city.kvd")));
  CreateFile(byCityFile.file);
  FileManager byCity;
  SetUpManager(byCity, byCityFile, errors_, {0, 0, 2});
  ASSERT_EQ(byCity.OpenFile(), Outcome::Proceed);
  ASSERT_EQ(byCity.EnsureOpen(), Outcome::Proceed);
  // Numbers descend within a city, so Bern's 14 comes before its 10 and the highest number is the
  // city's first record, not its last.
  for (auto [city, number] : {std::pair{"Bern", 10}, {"Bern", 14}, {"Basel", 3}, {"Chur", 9}}) {
    qor::FILE_CLEAR(byCityFile.file);
    Store(byCityFile.record.CITY, city);
    byCityFile.record.NUMBER = number;
    qor::FILE_ADDf(byCityFile.file);
  }
  backend_->answerMessageBox(qor::button::No);  // should numbering fail, give up at once
  struct Case {
    const char* city;
    int expected;
  };
  // Bern's highest is 14, which gives 15. Aarau sorts before every city present and must start at
  // 1, not continue from Basel's 3.
  for (const Case& c : {Case{"BERN", 15}, Case{"Aarau", 1}}) {  // BERN is Bern to this key
    qor::FILE_CLEAR(byCityFile.file);
    Store(byCityFile.record.CITY, c.city);
    ASSERT_EQ(byCity.PrepareNewRecord(true), Outcome::Proceed) << c.city;
    EXPECT_EQ(byCityFile.record.NUMBER, c.expected) << c.city;
    ASSERT_EQ(byCity.AddRecord(), Outcome::Proceed);
  }
  EXPECT_TRUE(Messages().empty());
  // This manager is local to the test, so the fixture's TearDown does not close or release it.
  byCity.CloseFile();
  byCity.Teardown();
}

TEST_F(AutoNumberTest, AReservationIsCompletedOnceOrWithdrawn) {
  PutTickets({4});
  ASSERT_EQ(tickets_.ReserveAutoNumber(), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 5);
  EXPECT_EQ(tickets_.Usage().AUTOINCDONE, 1);
  ticketFile_.record.NUMBER = 5;
  // AUTOINCDONE is still 1, so this call claims no second record: the count stays at 2, tickets 4
  // and 5.
  EXPECT_EQ(tickets_.ReserveAutoNumber(), Outcome::Proceed);  // already reserved: nothing more
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 2);

  Store(ticketFile_.record.NAME, "Filled in");
  ASSERT_EQ(tickets_.AddRecord(), Outcome::Proceed);  // rewrites the reserved record
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 2);
  EXPECT_EQ(tickets_.Usage().AUTOINCDONE, 0);
  // The key is positioned by the value in the buffer, so NUMBER must be set before the SET and the
  // read.
  ticketFile_.record.NUMBER = 5;
  qor::FILE_SETkk(ticketFile_.key(1), ticketFile_.key(1));
  qor::FILE_NEXT(ticketFile_.file);
  EXPECT_EQ(Trimmed(ticketFile_.record.NAME, sizeof ticketFile_.record.NAME), "Filled in");

  ASSERT_EQ(tickets_.PrepareNewRecord(false), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 6);
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 3);
  // Withdrawing deletes the claimed ticket 6 and resets AUTOINCDONE, which is why the second call
  // below finds nothing to delete.
  EXPECT_EQ(tickets_.WithdrawAutoNumber(nullptr), Outcome::Proceed);
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 2);
  EXPECT_EQ(tickets_.Usage().AUTOINCDONE, 0);
  EXPECT_EQ(tickets_.WithdrawAutoNumber(nullptr), Outcome::Proceed);  // nothing reserved: nothing deleted
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 2);
}

TEST_F(AutoNumberTest, ThreeFailedAddsAskWhetherToTryAgain) {
  PutLine(1, 1, "TAKEN");  // every new line with this code fails: the code is unique
  struct Case {
    std::vector<int> answers;
    std::size_t questions;
  };
  // Answering No ends after one question. Answering Yes starts another round of attempts, which
  // fails too and asks a second time.
  const Case cases[] = {{{qor::button::No}, 1}, {{qor::button::Yes, qor::button::No}, 2}};
  for (const Case& c : cases) {
    // Messages accumulate over the cases, so each case counts only those added since this point.
    const std::size_t before = Messages().size();
    for (int answer : c.answers) backend_->answerMessageBox(answer);
    EXPECT_EQ(NewLine(1, "TAKEN"), Outcome::Notified);
    const auto messages = Messages();
    ASSERT_EQ(messages.size() - before, c.questions);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves its ending open.
    EXPECT_EQ(messages.back().rfind("Attempts to automatically number this record have failed.  Error: Creates "
                                    "Duplicate Key",
                                    0),
              0u)
        << messages.back();
  }
  // The failed attempts left no record behind.
  EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(lines_.ReserveAutoNumberQuietly(), Outcome::Notified);  // quietly: no question
  // One question from the first case and two from the second; the quiet call added none.
  EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(AutoNumberTest, ANumberTakenByAnotherStationMeanwhileIsTakenAgain) {
  PutLine(7, 1, "A");
  // The other station adds line 2 of customer 7 in a transaction that it commits only
  // after this station has read the highest line (1) and tried to add line 2 itself.
  Station other({"pending-line", dir_.file("lines.kvd"), "7", "2", "OTHER", "300"});
  // The other station's add must be pending before this one starts numbering, or the two would not
  // collide.
  ASSERT_TRUE(other.WaitReady());
  ASSERT_EQ(NewLine(7, "MINE"), Outcome::Proceed);
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(lineFile_.record.LINE, 3);
  ASSERT_EQ(lines_.AddRecord(), Outcome::Proceed);
  EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{7, 1}, {7, 2}, {7, 3}}));
  // The retry succeeded before the attempts ran out, so the user was not asked.
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace quillet
