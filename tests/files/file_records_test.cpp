// File manager record operations: adding, reading forward, rewriting (also against
// another station's change), re-reading, checks, buffer copies and file states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_manager.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "tests/files/files_test_support.h"

namespace quillet {
namespace {

using namespace files_test;

// A manager with a field rule: a ticket needs a name (field 2). Counts the checks.
class CheckedTickets : public FileManager {
 public:
  // The count goes up before the rule is judged, so the failing field is counted as well. With a
  // blank NAME a full check asks field 1, then field 2, and stops with checks at 2. The rule
  // itself shows no message.
  Outcome CheckField(int field) override {
    ++checks;
    if (field == 2 && Trimmed(record->NAME, sizeof record->NAME).empty()) return Outcome::Notified;
    return Outcome::Proceed;
  }
  // Sets CITY alone, so that NUMBER and NAME still show what preparing a record did to the rest of
  // the buffer.
  void SetInitialValues() override { Store(record->CITY, "Basel"); }
  // Points at the buffer of a declared file and is not owned. It has to be set before the first
  // check or prepare, because both methods write or read through it.
  Ticket* record = nullptr;
  int checks = 0;
};

class FileRecordsTest : public FilesTest {
 protected:
  // The order matters: the base class makes the error manager, the file must exist before it can
  // be opened, and the manager needs its file, buffer and keys before OpenFile.
  void SetUp() override {
    FilesTest::SetUp();
    CreateFile(ticketFile_.file);
    tickets_.record = &ticketFile_.record;
    SetUpManager(tickets_, ticketFile_, errors_);
    ASSERT_EQ(tickets_.OpenFile(), Outcome::Proceed);
  }
  // The file is closed while the base class's set-up still stands, so the base's TearDown comes
  // last.
  void TearDown() override {
    tickets_.CloseFile();
    FilesTest::TearDown();
  }
  // The values go in after preparing, because PrepareNewRecord(false) blanks the buffer and puts
  // "Basel" in CITY. The outcome is handed back unchecked, so a test can also expect a refusal.
  Outcome Add(int number, const std::string& name, const std::string& city = "Bern") {
    tickets_.PrepareNewRecord(false);
    ticketFile_.record.NUMBER = number;
    Store(ticketFile_.record.NAME, name);
    Store(ticketFile_.record.CITY, city);
    return tickets_.AddRecord();
  }
  // Reads ticket `number` by the number key, watched when asked.
  void ReadTicket(int number, bool watch = false) {
    // The wanted number goes into the buffer first, since the key is positioned by the value that
    // stands there.
    ticketFile_.record.NUMBER = number;
    qor::FILE_SETkk(ticketFile_.key(1), ticketFile_.key(1));
    // The watch is requested before the read that it is to cover.
    if (watch) qor::FILE_WATCH(ticketFile_.file);
    ASSERT_EQ(tickets_.ReadNextRecord(true), Outcome::Proceed);
    // Makes sure that the read landed on the requested ticket and not on another one. A failed
    // ASSERT here leaves only this helper, and the calling test runs on.
    ASSERT_EQ(ticketFile_.record.NUMBER, number);
  }
  // The fields are fixed-width and padded with blanks, so a value is trimmed before it is
  // compared.
  std::string Name() const { return Trimmed(ticketFile_.record.NAME, sizeof ticketFile_.record.NAME); }
  std::string City() const { return Trimmed(ticketFile_.record.CITY, sizeof ticketFile_.record.CITY); }
  // The memo is reached as a property of the file and not through the Ticket buffer, so a copy of
  // the buffer has to deal with it separately.
  std::string Memo() { return qor::FILE_GET_PROPERTY(ticketFile_.file, qor::prop::MemoPart, -1); }
  void SetMemo(const std::string& text) { qor::FILE_SET_PROPERTY(ticketFile_.file, qor::prop::MemoPart, -1, text); }
  std::string Path() const { return dir_.file("tickets.kvd"); }

  // Built from dir_, a base class member, which therefore exists already. The file name must stay
  // the same as in Path(), which goes to the other stations and into the expected messages.
  DeclaredFile<Ticket> ticketFile_{TicketDeclaration(dir_.file("tickets.kvd"))};
  CheckedTickets tickets_;
};

// Ticket 2 is added before ticket 1, so the result {1, 2} shows the order of the key and not the
// order of adding. Reaching the end gives Notified but shows no message.
TEST_F(FileRecordsTest, ReadingForwardStopsAtTheEndAndTheNextReadStartsAfresh) {
  ASSERT_EQ(Add(2, "Bea"), Outcome::Proceed);
  ASSERT_EQ(Add(1, "Al"), Outcome::Proceed);
  qor::FILE_SETk(ticketFile_.key(1));
  std::vector<int> read;
  while (tickets_.ReadNextRecord(true) == Outcome::Proceed) read.push_back(ticketFile_.record.NUMBER);
  EXPECT_EQ(read, (std::vector<int>{1, 2}));
  EXPECT_TRUE(tickets_.AtEndOfFile());
  EXPECT_EQ(tickets_.ReadNextRecord(true), Outcome::Notified);
  // Positioning on the key again is what leaves the end: the next read succeeds and AtEndOfFile
  // turns false.
  qor::FILE_SETk(ticketFile_.key(1));
  EXPECT_EQ(tickets_.ReadNextRecord(true), Outcome::Proceed);
  EXPECT_FALSE(tickets_.AtEndOfFile());
  EXPECT_TRUE(Messages().empty());
}

// The two names differ, so the number alone collides, and the message has to name that key.
TEST_F(FileRecordsTest, ADuplicateKeyNamesTheKeyAndAddsNothing) {
  ASSERT_EQ(Add(1, "Al"), Outcome::Proceed);
  EXPECT_EQ(Add(1, "Another Al"), Outcome::Notified);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Adding this record creates a duplicate entry for the key: TIC:BY_NUMBER"});
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 1);
}

TEST_F(FileRecordsTest, AFailedCheckStopsAddingAndRewriting) {
  EXPECT_EQ(Add(1, ""), Outcome::Notified);
  EXPECT_EQ(qor::RECORDS(ticketFile_.file), 0);
  EXPECT_TRUE(Messages().empty());  // the rule's own class says what it wants shown

  int failed = 0;
  // Reset because adding has already run the rule on this buffer, which still holds the blank
  // name.
  tickets_.checks = 0;
  EXPECT_EQ(tickets_.CheckAllFields(&failed), Outcome::Notified);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(tickets_.checks, 2);  // stops at the first field that fails
  Store(ticketFile_.record.NAME, "Al");
  tickets_.checks = 0;
  EXPECT_EQ(tickets_.CheckAllFields(&failed), Outcome::Proceed);
  EXPECT_EQ(tickets_.checks, 3);  // every field of the record

  ASSERT_EQ(Add(1, "Al"), Outcome::Proceed);
  ReadTicket(1);
  // The blank name reaches only the buffer. Reading the ticket again shows that the file kept
  // "Al".
  Store(ticketFile_.record.NAME, "");
  EXPECT_EQ(tickets_.UpdateRecord(1), Outcome::Notified);
  ReadTicket(1);
  EXPECT_EQ(Name(), "Al");
}

// With true the 5 in NUMBER survives, with false it becomes 0. CITY is "Basel" both times, so the
// initial values must be given after the blanking, or they would be wiped with it.
TEST_F(FileRecordsTest, PrepareNewRecordBlanksTheBufferUnlessKeptAndGivesInitialValues) {
  ticketFile_.record.NUMBER = 5;
  Store(ticketFile_.record.NAME, "Old");
  EXPECT_EQ(tickets_.PrepareNewRecord(true), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 5);
  EXPECT_EQ(City(), "Basel");
  EXPECT_EQ(tickets_.PrepareNewRecord(false), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 0);
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(City(), "Basel");
}

TEST_F(FileRecordsTest, PositionsFindARecordAgain) {
  ASSERT_EQ(Add(1, "Al"), Outcome::Proceed);
  ASSERT_EQ(Add(2, "Bea"), Outcome::Proceed);
  ReadTicket(2);
  const std::string position = tickets_.PositionText();
  EXPECT_FALSE(position.empty());
  // Moves to another ticket first, so that RereadAt has to fetch ticket 2 and cannot pass on what
  // the buffer still holds.
  ReadTicket(1);
  EXPECT_EQ(tickets_.RereadAt(position), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 2);
  EXPECT_EQ(Name(), "Bea");
  EXPECT_EQ(tickets_.RereadAt("no position"), Outcome::Notified);
}

// The mode decides only what is shown: 0 stays silent, 1 tells of the change, 2 also says how to
// recall the edits. In every mode the rewrite is refused and the buffer takes over the saved
// record.
TEST_F(FileRecordsTest, ARecordChangedByAnotherStationIsNotOverwritten) {
  ASSERT_EQ(Add(1, "Al", "Bern"), Outcome::Proceed);
  struct Case {
    int mode;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"This record was changed by another station."}},
      {2,
       {"This record was changed by another station. Those changes will now be displayed. Use the Ditto "
        "Button or Ctrl+' to recall your changes."}},
  };
  // The message sets the other station's values beside the ones being written.
  const auto differences = [](int mode) {
    // Each round leaves its own city behind, so in mode 1 the other station saved "City1" while
    // this buffer still has "City0" from the round before. Mode 0 shows nothing, so its text is
    // never used.
    return "\n\nNAME: \"Al\" (saved by the other station), \"Mine\" (here)\nCITY: \"City" + std::to_string(mode) +
           "\" (saved by the other station), \"City" + std::to_string(mode - 1) + "\" (here)";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string theirCity = "City" + std::to_string(c.mode);
    ReadTicket(1, true);
    // Messages pile up over the rounds; those from this index on belong to the current one.
    const std::size_t before = Messages().size();
    Station other({"change-ticket", Path(), "1", theirCity});
    // The other process must have ended before the rewrite, so that its change is surely in the
    // file by then.
    ASSERT_EQ(other.Wait(), 0);
    Store(ticketFile_.record.NAME, "Mine");
    EXPECT_EQ(tickets_.UpdateRecord(c.mode), Outcome::Notified);
    const auto messages = Messages();
    std::vector<std::string> shown = c.shown;
    for (std::string& text : shown) text += differences(c.mode);
    EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<long>(before), messages.end()), shown);
    // The buffer shows the other station's version, watched again.
    EXPECT_EQ(City(), theirCity);
    EXPECT_EQ(Name(), "Al");
    Store(ticketFile_.record.NAME, "Mine");
    // The same edit now goes through, because it was made on the other station's version. Both
    // changes survive: "Mine" from here and the city from there.
    EXPECT_EQ(tickets_.UpdateRecord(c.mode), Outcome::Proceed);
    ReadTicket(1);
    EXPECT_EQ(Name(), "Mine");
    EXPECT_EQ(City(), theirCity);
    // Puts the name back to "Al", which the next round expects as the other station's value.
    Store(ticketFile_.record.NAME, "Al");
    ASSERT_EQ(tickets_.UpdateRecord(0), Outcome::Proceed);
  }
}

TEST_F(FileRecordsTest, ARewriteWithoutACurrentRecordIsError25UnlessQuiet) {
  ASSERT_EQ(Add(1, "Al"), Outcome::Proceed);
  qor::FILE_GETfl(ticketFile_.file, 0);  // no current record
  // Mode 0 still reports the failure by its outcome, only without a message. The single message
  // expected at the end therefore comes from mode 1.
  EXPECT_EQ(tickets_.UpdateRecord(0), Outcome::Notified);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(tickets_.UpdateRecord(1), Outcome::Notified);
  EXPECT_EQ(Messages(), std::vector<std::string>{"An error (Record Not Available (33)) was experienced when making "
                                                 "changes to the " +
                                                 Path() + " file."});
}

TEST_F(FileRecordsTest, ARecordHeldElsewhereIsReportedOrSkipped) {
  for (int number = 1; number <= 3; ++number) ASSERT_EQ(Add(number, "T" + std::to_string(number)), Outcome::Proceed);
  Station other({"hold-ticket", Path(), "2"});
  // Reading may start only once ticket 2 is really held, or the outcome would depend on which
  // process is faster.
  ASSERT_TRUE(other.WaitReady());

  ReadTicket(1);
  // The next read asks for a hold of its own, which it cannot get on ticket 2.
  qor::FILE_HOLDf(ticketFile_.file);
  EXPECT_EQ(tickets_.ReadNextRecord(true), Outcome::Notified);
  EXPECT_EQ(Messages(), std::vector<std::string>{"A record held by another station was encountered reading from the " +
                                                 Path() + " file."});
  // A held record must not look like the end, or a reading loop would take the file for finished.
  EXPECT_FALSE(tickets_.AtEndOfFile());

  // With skipping on, the read from ticket 1 passes over ticket 2 and delivers ticket 3. The
  // message count stays at 1, so the skip is silent.
  tickets_.SKIPHELDRECORDS = 1;
  ReadTicket(1);
  qor::FILE_HOLDf(ticketFile_.file);
  EXPECT_EQ(tickets_.ReadNextRecord(true), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 3);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(FileRecordsTest, BufferCopiesComeBackExactlyAndIgnoreTrailingSpaces) {
  ticketFile_.record.NUMBER = 7;
  Store(ticketFile_.record.NAME, "Ann");
  Store(ticketFile_.record.CITY, "");  // the record ends in blanks: the copy keeps none of them
  SetMemo("first note");
  std::uint16_t copy = tickets_.CaptureBuffer();
  EXPECT_NE(copy, 0);
  EXPECT_TRUE(tickets_.BufferMatches(copy));

  Store(ticketFile_.record.NAME, "Anna");
  EXPECT_FALSE(tickets_.BufferMatches(copy));
  Store(ticketFile_.record.NAME, "Ann");
  SetMemo("first note   ");
  EXPECT_TRUE(tickets_.BufferMatches(copy));
  SetMemo("other note");
  EXPECT_FALSE(tickets_.BufferMatches(copy));

  ticketFile_.record.NUMBER = 8;
  // A second copy taken while the first is kept gets a higher number, and dropping it must leave
  // the first one usable.
  std::uint16_t inner = tickets_.CaptureBuffer();
  EXPECT_GT(inner, copy);
  tickets_.ReinstateBuffer(inner, false);  // dropped: the buffer stays as it is
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(ticketFile_.record.NUMBER, 8);

  tickets_.ReinstateBuffer(copy, true);
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(ticketFile_.record.NUMBER, 7);
  EXPECT_EQ(Name(), "Ann");
  // Compared untrimmed over all 12 characters: the blanks that the copy left out must be filled in
  // again.
  EXPECT_EQ(std::string(ticketFile_.record.CITY, sizeof ticketFile_.record.CITY), std::string(12, ' '));
  EXPECT_EQ(Memo(), "first note");

  // Number 0 stands for no copy, so reinstating it changes nothing.
  std::uint16_t none = 0;
  tickets_.ReinstateBuffer(none, true);
  EXPECT_EQ(ticketFile_.record.NUMBER, 7);
  EXPECT_FALSE(tickets_.BufferMatches(1));  // a copy that was reinstated is gone
}

TEST_F(FileRecordsTest, AFileStateComesBackWithItsUnsavedEdits) {
  for (int number = 1; number <= 3; ++number) ASSERT_EQ(Add(number, "T" + std::to_string(number)), Outcome::Proceed);
  // Read ticket 2 in name order, watched, and edit it without saving.
  Store(ticketFile_.record.NAME, "T2");
  qor::FILE_SETkk(ticketFile_.key(2), ticketFile_.key(2));
  qor::FILE_WATCH(ticketFile_.file);
  ASSERT_EQ(tickets_.ReadNextRecord(true), Outcome::Proceed);
  ASSERT_EQ(ticketFile_.record.NUMBER, 2);
  Store(ticketFile_.record.CITY, "Edited");
  std::uint16_t state = tickets_.CaptureFileState();

  // Walks to the end by the other key, so that the buffer, the key in use and the place in the
  // file all have to be brought back.
  qor::FILE_SETk(ticketFile_.key(1));
  while (tickets_.ReadNextRecord(false) == Outcome::Proceed) {
  }
  tickets_.ReinstateFileState(state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(ticketFile_.record.NUMBER, 2);
  EXPECT_EQ(City(), "Edited");
  EXPECT_EQ(qor::FILE_GET_PROPERTY(ticketFile_.file, qor::prop::Watched), "1");
  EXPECT_EQ(qor::FILE_GET_PROPERTY(ticketFile_.file, qor::prop::CurrentKey), "2");
  // The saved record is current again: saving writes it, and reading goes on after it.
  ASSERT_EQ(tickets_.UpdateRecord(1), Outcome::Proceed);
  ASSERT_EQ(tickets_.ReadNextRecord(true), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 3);
  ReadTicket(2);
  EXPECT_EQ(City(), "Edited");
}

#pragma pack(push, 1)
struct Labelled {
  std::int32_t ID;
  char LABEL[253];  // a unique key whose positions are exactly 512 characters long
};
#pragma pack(pop)

TEST_F(FileRecordsTest, APositionOfTheLongestLengthComesBackWhole) {
  DeclaredFile<Labelled> labels(DeclarationBuilder::Of<Labelled>(dir_.file("labels.kvd"), "LAB")
                                    .field("ID", &Labelled::ID)
                                    .field("LABEL", &Labelled::LABEL)
                                    .key("BY_LABEL", {{2, true}}, kUnique));
  FileManager manager;
  SetUpManager(manager, labels, errors_);
  CreateFile(labels.file);
  ASSERT_EQ(manager.OpenFile(), Outcome::Proceed);
  for (int id = 1; id <= 10; ++id) {
    qor::FILE_CLEAR(labels.file);
    labels.record.ID = id;
    // Counting from 101 to 110 keeps the labels equally long, so key order is the order of the
    // IDs. With plain numbers "Label 10" would sort before "Label 2".
    Store(labels.record.LABEL, "Label " + std::to_string(100 + id));
    ASSERT_EQ(manager.AddRecord(), Outcome::Proceed);
  }
  qor::FILE_SETk(labels.key(1));
  while (labels.record.ID != 10 && manager.ReadNextRecord(false) == Outcome::Proceed) {
  }
  ASSERT_EQ(labels.record.ID, 10);
  const std::string position = qor::FILE_POSITIONk(labels.key(1));
  // The position fills the permitted length completely, so a state that kept even one character
  // less could not give it back whole.
  ASSERT_EQ(position.size(), qor::kMostPositionLength);
  std::uint16_t state = manager.CaptureFileState();
  qor::FILE_SETk(labels.key(1));
  ASSERT_EQ(manager.ReadNextRecord(false), Outcome::Proceed);
  manager.ReinstateFileState(state);
  // Record 10 is current again, read from the file at its place: nothing follows it.
  EXPECT_EQ(qor::FILE_POSITIONk(labels.key(1)), position);
  EXPECT_EQ(labels.record.ID, 10);
  EXPECT_NE(manager.ReadNextRecord(false), Outcome::Proceed);
  manager.CloseFile();
}

// The alias looks at its own buffer, so this file's record must be lent to it for each call. The
// 99 marks the alias's own record and shows that it is put back afterwards.
TEST_F(FileRecordsTest, AnAliasedFileChecksAndPreparesThroughItsAlias) {
  DeclaredFile<Ticket> aliasFile(TicketDeclaration(dir_.file("alias.kvd")));
  CheckedTickets alias;
  alias.record = &aliasFile.record;
  SetUpManager(alias, aliasFile, errors_);
  tickets_.ALIASEDFILE = &alias;
  aliasFile.record.NUMBER = 99;

  Store(ticketFile_.record.NAME, "");
  int failed = 0;
  EXPECT_EQ(tickets_.CheckAllFields(&failed), Outcome::Notified);  // the alias saw this buffer
  EXPECT_EQ(failed, 2);
  // The count rises on the alias, so it is the alias's rule that ran, up to field 2.
  EXPECT_EQ(alias.checks, 2);
  EXPECT_EQ(aliasFile.record.NUMBER, 99);  // and got its own buffer back

  ticketFile_.record.NUMBER = 5;
  EXPECT_EQ(tickets_.PrepareNewRecord(false), Outcome::Proceed);
  EXPECT_EQ(ticketFile_.record.NUMBER, 0);
  EXPECT_EQ(City(), "Basel");  // the alias's initial values
  EXPECT_EQ(aliasFile.record.NUMBER, 99);
  alias.Teardown();
}

}  // namespace
}  // namespace quillet
