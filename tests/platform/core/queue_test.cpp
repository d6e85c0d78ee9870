/*
 * Exercises queues of fixed-size records whose rows pass through one buffer: adding copies the
 * buffer into a row, getting copies a row into the buffer, and put and delete act on the current
 * row. Calls report failure through the error state and not by a result, so ERRCODE() is read
 * straight after them. Positions count from one. A key is a list of field numbers, negative for
 * descending order, and it is used for placing, sorting and finding rows. The last tests cover
 * record layouts, the change count and the serial by which readers recognise a queue.
 */
#include "platform/core/queue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/error_state.h"

namespace qor {
namespace {

struct Entry {
  char NAME[8];
  std::int32_t NUMBER;
  std::uint8_t SEQ;  // tells equal-keyed rows apart
};

const RecordLayout& EntryLayout() {
  // Static, so the layout outlives the queues and references that are built on it.
  static const RecordLayout layout =
      RecordLayout::Of<Entry>().add("NAME", &Entry::NAME).add("NUMBER", &Entry::NUMBER).add("SEQ", &Entry::SEQ);
  return layout;
}

// Field numbers count from 1 in the order of the add() calls above, so the two must change
// together. Starting at 1 lets a key negate any field, which a field 0 would not allow.
constexpr int kName = 1, kNumber = 2, kSeq = 3;

class QueueTest : public ::testing::Test {
 protected:
  // Declared before q, which works on its address: members are destroyed in reverse order, so the
  // buffer lasts longer than the queue.
  Entry buffer{};
  Queue q{EntryLayout(), &buffer};

  void Fill(std::string_view name, std::int32_t number, int seq = 0) {
    // Assigning through the field reference pads the name with blanks to eight bytes, so nothing
    // of a longer earlier name remains.
    WHATqueue(q, kName).assignText(name);
    buffer.NUMBER = number;
    // Only 8 bits are kept, so sequence numbers stay distinct up to 255.
    buffer.SEQ = static_cast<std::uint8_t>(seq);
  }
  void Add(std::string_view name, std::int32_t number, int seq = 0) {
    Fill(name, number, seq);
    ADDqueue(q);
  }
  void AddByKey(const QueueKey& key, std::string_view name, std::int32_t number, int seq = 0) {
    Fill(name, number, seq);
    ADDqueuekey(q, key);
  }
  // The rows as "NAME/NUMBER/SEQ" texts, read without touching the buffer.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int n = 1; n <= RECORDSqueue(q); ++n) {
      // row() counts from one and gives null outside the rows, which the loop's bounds rule out.
      const auto* e = static_cast<const Entry*>(q.row(n));
      rows.push_back(std::string(TrimRightName(e->NAME)) + "/" + std::to_string(e->NUMBER) + "/" +
                     std::to_string(e->SEQ));
    }
    return rows;
  }
  static std::string TrimRightName(const char (&name)[8]) {
    std::string s(name, 8);
    // For a name of blanks only, find_last_not_of gives npos; adding 1 wraps it to 0, and the
    // result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

using Texts = std::vector<std::string>;

TEST_F(QueueTest, PositionsCountFromOneAndGetFillsTheBuffer) {
  Add("B", 2);
  Add("A", 1);
  ADDqueueptr(q, 1);  // inserts the buffer (A/1) first
  Fill("C", 3);
  ADDqueueptr(q, 99);  // beyond the end appends
  Fill("D", 4);
  ADDqueueptr(q, -5);  // below 1 inserts first
  // The two plain adds leave B, A. Inserting at 1 gives A, B, A, then C goes to the end and D to
  // the front. The current row is the one just inserted, now at position 1.
  EXPECT_EQ(Rows(), (Texts{"D/4/0", "A/1/0", "B/2/0", "A/1/0", "C/3/0"}));
  EXPECT_EQ(POINTERqueue(q), 1);

  GETqueueptr(q, 3);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(WHATqueue(q, kName).text(), "B       ");
  EXPECT_EQ(WHATqueue(q, kNumber).integer(), 2);
  EXPECT_EQ(POINTERqueue(q), 3);
}

TEST_F(QueueTest, GetOutsideTheRowsFailsAndLeavesTheBuffer) {
  Add("A", 1);
  Add("B", 2);
  GETqueueptr(q, 1);
  for (int n : {0, 3, -1, 1000}) {
    Fill("KEEP", 7);
    // Cleared on each pass, so the error of the previous position cannot pass for this one's.
    ClearError();
    GETqueueptr(q, n);
    EXPECT_EQ(ERRCODE(), err::EntryNotFound) << n;
    EXPECT_EQ(ERROR(), "Entry Not Found");
    EXPECT_EQ(WHATqueue(q, kName).text(), "KEEP    ") << n;
    EXPECT_EQ(buffer.NUMBER, 7);
  }
  // The failed gets must leave the current row where the get before the loop put it.
  EXPECT_EQ(POINTERqueue(q), 1);
  // No ClearError() comes between, so the 0 below shows that a successful get resets the code
  // itself.
  GETqueueptr(q, 2);
  EXPECT_EQ(ERRCODE(), 0);
}

TEST_F(QueueTest, AddByKeyKeepsOrderAndPutsEqualRowsAfterOthers) {
  const QueueKey byName{kName};
  AddByKey(byName, "M", 0, 1);
  AddByKey(byName, "C", 0, 2);
  AddByKey(byName, "M", 0, 3);
  AddByKey(byName, "X", 0, 4);
  AddByKey(byName, "C", 0, 5);
  AddByKey(byName, "A", 0, 6);
  AddByKey(byName, "M", 0, 7);
  // SEQ records the order of adding. The M rows read 1, 3, 7, so each equal row went in after
  // those already there.
  EXPECT_EQ(Rows(), (Texts{"A/0/6", "C/0/2", "C/0/5", "M/0/1", "M/0/3", "M/0/7", "X/0/4"}));
  // The last M went in ahead of X, so the current position is 6 and not the row count of 7.
  EXPECT_EQ(POINTERqueue(q), 6);  // the last row added
}

TEST_F(QueueTest, DescendingAndMultiComponentKeys) {
  const QueueKey key{kName, -kNumber};  // name ascending, then number descending
  AddByKey(key, "B", 1);
  AddByKey(key, "A", 5);
  AddByKey(key, "B", 9);
  AddByKey(key, "A", 7);
  AddByKey(key, "B", 1, 2);
  EXPECT_EQ(Rows(), (Texts{"A/7/0", "A/5/0", "B/9/0", "B/1/0", "B/1/2"}));

  // Both directions are turned round, yet B/1/0 and B/1/2 tie on the whole key and keep their
  // order.
  SORTqueuekey(q, {-kName, kNumber});
  EXPECT_EQ(Rows(), (Texts{"B/1/0", "B/1/2", "B/9/0", "A/5/0", "A/7/0"}));
}

TEST_F(QueueTest, TextKeysCompareBlankPaddedAndUnsigned) {
  const QueueKey byName{kName};
  AddByKey(byName, "\xE9t\xE9", 1);  // été sorts after every ASCII letter
  AddByKey(byName, "zoo", 2);
  AddByKey(byName, "Zoo", 3);
  // By byte value Z is 0x5A, z is 0x7A and the accented e is 0xE9. Compared as signed characters,
  // the last would come first.
  EXPECT_EQ(Rows(), (Texts{"Zoo/3/0", "zoo/2/0", "\xE9t\xE9/1/0"}));
  buffer = Entry{};
  std::memcpy(buffer.NAME, "zoo\0\0\0\0\0", 8);  // not blank-padded: zero bytes sort below blanks
  GETqueuekey(q, byName);
  EXPECT_EQ(ERRCODE(), err::EntryNotFound);
  WHATqueue(q, kName).assignText("zoo");  // "zoo" padded equals the stored "zoo     "
  GETqueuekey(q, byName);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(buffer.NUMBER, 2);
}

TEST_F(QueueTest, GetByKeyFindsTheFirstMatchSortedOrNot) {
  const QueueKey byNumber{kNumber};
  // Unsorted rows: a scan.
  for (int i = 0; i < 20; ++i) Add("U", (i * 7) % 10, i);
  Fill("", 3);
  GETqueuekey(q, byNumber);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(buffer.SEQ, 9);  // the first row with number 3
  EXPECT_EQ(POINTERqueue(q), 10);

  // Sorted rows (the searches may halve): the first of the equal rows is found.
  SORTqueuekey(q, byNumber);
  for (int number = 0; number < 10; ++number) {
    Fill("", number);
    GETqueuekey(q, byNumber);
    ASSERT_EQ(ERRCODE(), 0) << number;
    EXPECT_EQ(buffer.NUMBER, number);
    // Sorted, the two rows with number k stand at 2k + 1 and 2k + 2, so 4 is expected at 9. A
    // halving search that stopped at the first hit could return the second of the pair.
    EXPECT_EQ(POINTERqueue(q), 2 * number + 1) << number;
  }
  Fill("GONE", 10);
  GETqueuekey(q, byNumber);
  EXPECT_EQ(ERRCODE(), err::EntryNotFound);
  EXPECT_EQ(WHATqueue(q, kName).text(), "GONE    ");

  // Rows written out of order make the queue unsorted again: the search still finds them.
  GETqueueptr(q, 20);  // number 9
  // Row 20 is the second 9. With -1 at the very end, a halving search would look toward the front
  // and miss it, so the put has to end the queue's reliance on sorted rows.
  buffer.NUMBER = -1;
  PUTqueue(q);
  Fill("", -1);
  GETqueuekey(q, byNumber);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(POINTERqueue(q), 20);
  Fill("", 9);
  GETqueuekey(q, byNumber);
  // Row 19 holds the only 9 left.
  EXPECT_EQ(POINTERqueue(q), 19);
}

TEST_F(QueueTest, PutAndDeleteActOnTheLastRowAndFailWithoutOne) {
  ClearError();
  // Nothing has been added or fetched yet, so there is no current row to write to.
  PUTqueue(q);
  EXPECT_EQ(ERRCODE(), err::EntryNotFound);
  ClearError();
  DELETEqueue(q);
  EXPECT_EQ(ERRCODE(), err::EntryNotFound);

  Add("A", 1);
  Add("B", 2);
  Add("C", 3);
  GETqueueptr(q, 2);
  buffer.NUMBER = 20;
  PUTqueue(q);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(Rows(), (Texts{"A/1/0", "B/20/0", "C/3/0"}));

  DELETEqueue(q);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(Rows(), (Texts{"A/1/0", "C/3/0"}));
  EXPECT_EQ(POINTERqueue(q), 0);
  DELETEqueue(q);  // the deleted row's successor is not taken instead
  EXPECT_EQ(ERRCODE(), err::EntryNotFound);
  EXPECT_EQ(RECORDSqueue(q), 2);

  GETqueueptr(q, 2);
  FREEqueue(q);  // keeps the position, but there is no row behind it
  EXPECT_EQ(POINTERqueue(q), 2);
  // A position other than 0 is not enough: put has to find that no row 2 exists any more.
  PUTqueue(q);
  EXPECT_EQ(ERRCODE(), err::EntryNotFound);
  FREEqueuea(q);
  EXPECT_EQ(POINTERqueue(q), 0);
}

TEST_F(QueueTest, PutByKeyMovesTheRowToItsPlace) {
  const QueueKey byNumber{kNumber};
  for (int i = 1; i <= 5; ++i) AddByKey(byNumber, "R", i * 10, i);
  GETqueueptr(q, 1);
  // Row 1 changes from 10 to 35 and belongs between 30 and 40. Once it is taken out, the rows
  // behind it move down by one, so it lands at position 3.
  buffer.NUMBER = 35;
  PUTqueuekey(q, byNumber);
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(POINTERqueue(q), 3);
  EXPECT_EQ(Rows(), (Texts{"R/20/2", "R/30/3", "R/35/1", "R/40/4", "R/50/5"}));

  // A row that still fits stays where it is, ahead of rows with an equal key.
  AddByKey(byNumber, "R", 35, 9);
  GETqueueptr(q, 3);
  buffer.SEQ = 7;
  // Deleting the row and adding it again by key would put it behind 35/9, at position 4. Position
  // 3 shows that the order is checked where the row stands.
  PUTqueuekey(q, byNumber);
  EXPECT_EQ(POINTERqueue(q), 3);
  EXPECT_EQ(Rows(), (Texts{"R/20/2", "R/30/3", "R/35/7", "R/35/9", "R/40/4", "R/50/5"}));

  GETqueueptr(q, 3);
  buffer.NUMBER = 99;
  PUTqueuekey(q, byNumber);
  EXPECT_EQ(POINTERqueue(q), 6);
  // The row with SEQ 7 has moved to the end, so the one remaining 35 has SEQ 9.
  Fill("", 35);
  GETqueuekey(q, byNumber);
  EXPECT_EQ(buffer.SEQ, 9);
}

TEST_F(QueueTest, SortIsStableAndTheCurrentRowFollows) {
  const int numbers[] = {3, 1, 2, 1, 3, 2, 1};
  for (int i = 0; i < 7; ++i) Add("S", numbers[i], i);
  GETqueueptr(q, 5);  // 3/4
  SORTqueuekey(q, {kNumber});
  EXPECT_EQ(Rows(), (Texts{"S/1/1", "S/1/3", "S/1/6", "S/2/2", "S/2/5", "S/3/0", "S/3/4"}));
  EXPECT_EQ(POINTERqueue(q), 7);
  SORTqueuekey(q, {-kNumber});
  EXPECT_EQ(Rows(), (Texts{"S/3/0", "S/3/4", "S/2/2", "S/2/5", "S/1/1", "S/1/3", "S/1/6"}));
  // The descending order is not the ascending one reversed: 3/0 stays ahead of 3/4, so the current
  // row is at position 2 and not at 1.
  EXPECT_EQ(POINTERqueue(q), 2);
}

TEST_F(QueueTest, LargeSortsKeepEqualRowsInTheirOrder) {
  // With 250 rows SEQ ends at 249 and still fits its 8 bits. Only five different numbers occur, so
  // each forms a group of 50 equal rows.
  for (int i = 0; i < 250; ++i) Add("L", (i * 37) % 5, i);
  SORTqueuekey(q, {-kNumber});
  for (int n = 2; n <= RECORDSqueue(q); ++n) {
    const auto* previous = static_cast<const Entry*>(q.row(n - 1));
    const auto* current = static_cast<const Entry*>(q.row(n));
    ASSERT_GE(previous->NUMBER, current->NUMBER) << n;
    // Rows were added with rising SEQ, so within a group a smaller one must still come first.
    if (previous->NUMBER == current->NUMBER) {
      ASSERT_LT(previous->SEQ, current->SEQ) << n;
    }
  }
}

TEST_F(QueueTest, BadFieldNumbersNeverReachOutsideTheBuffer) {
  EXPECT_TRUE(WHATqueue(q, 0).empty());
  EXPECT_TRUE(WHATqueue(q, 4).empty());
  EXPECT_TRUE(WHATqueue(q, -1).empty());
  // A key naming no field compares every row equal: rows keep their order.
  Add("B", 2);
  Add("A", 1);
  SORTqueuekey(q, {0, 17, -99});
  EXPECT_EQ(Rows(), (Texts{"B/2/0", "A/1/0"}));
  // Row positions are bounded in the same way: 0 and 3 lie on either side of the two rows.
  EXPECT_EQ(q.row(0), nullptr);
  EXPECT_EQ(q.row(3), nullptr);
}

TEST(QueueOwnBuffer, QueuesMadeWithoutABufferKeepTheirOwn) {
  Queue* q = NEWqueue(EntryLayout());
  ASSERT_NE(q->buffer(), nullptr);
  WHATqueue(*q, kNumber).assignInteger(42);
  ADDqueue(*q);
  // Empties the number in the buffer, so that the 42 read below can come only from the row.
  WHATqueue(*q, kNumber).clear();
  GETqueueptr(*q, 1);
  EXPECT_EQ(WHATqueue(*q, kNumber).integer(), 42);
  EXPECT_EQ(WHATqueue(*q, kName).text(), std::string(8, '\0'));  // the buffer starts zeroed
  // Takes the pointer by reference and sets it to null, so the caller does not keep the address of
  // a freed queue.
  DISPOSEqueue(q);
  EXPECT_EQ(q, nullptr);
  DISPOSEqueue(q);  // null is ignored
}

TEST(RecordLayoutTest, FieldsAreNumberedAndFoundIgnoringCase) {
  const RecordLayout& layout = EntryLayout();
  EXPECT_EQ(layout.fieldCount(), 3);
  // The result is a field number counted from 1, which leaves 0 free to mean that no field has the
  // label.
  EXPECT_EQ(layout.find("number"), kNumber);
  EXPECT_EQ(layout.find("NoSuch"), 0);
  EXPECT_EQ(layout.field(kNumber).offset, offsetof(Entry, NUMBER));
  EXPECT_EQ(layout.field(kNumber).type, FieldType::Int32);
  // A number past the three fields gives an empty declaration instead of reading beyond the list.
  EXPECT_TRUE(layout.field(9).label.empty());

  // A declaration read from elsewhere that reaches past the record gives no reference.
  RecordLayout bad(8);
  // INSIDE covers bytes 4 to 7, the last of the eight. OUTSIDE starts at 6 and would also need
  // bytes 8 and 9.
  bad.add(FieldDecl{"INSIDE", FieldType::Int32, 4, 4}).add(FieldDecl{"OUTSIDE", FieldType::Int32, 6, 4});
  char record[8] = {};
  EXPECT_FALSE(bad.ref(record, 1).empty());
  EXPECT_TRUE(bad.ref(record, 2).empty());
  EXPECT_TRUE(bad.ref(nullptr, 1).empty());
}

TEST_F(QueueTest, RowOfCopiesARowWithoutTouchingTheBufferOrTheCurrentRow) {
  Add("FIRST", 1);
  Add("SECOND", 2, 7);
  GETqueueptr(q, 1);
  // Makes the buffer differ from both rows, so a copy that went through it would show.
  Fill("BUFFER", 99);
  const Entry second = RowOf<Entry>(&q, 2);
  EXPECT_EQ(TrimRightName(second.NAME), "SECOND");
  EXPECT_EQ(second.NUMBER, 2);
  EXPECT_EQ(second.SEQ, 7);
  EXPECT_EQ(TrimRightName(buffer.NAME), "BUFFER");
  EXPECT_EQ(buffer.NUMBER, 99);
  EXPECT_EQ(POINTERqueue(q), 1);
  // Outside the rows, and for no queue, an empty record.
  for (const Entry& none : {RowOf<Entry>(&q, 0), RowOf<Entry>(&q, 3), RowOf<Entry>(nullptr, 1)}) {
    EXPECT_EQ(std::string(none.NAME, 8), std::string(8, '\0'));
    EXPECT_EQ(none.NUMBER, 0);
    EXPECT_EQ(none.SEQ, 0);
  }
  // A record type larger than the queue's rows takes only the row's bytes.
  struct Larger {
    Entry entry;
    std::int32_t extra;
  };
  // Larger begins with an Entry, so the row's bytes fall into that member. Copying sizeof(Larger)
  // bytes would read past the row.
  const Larger larger = RowOf<Larger>(&q, 2);
  EXPECT_EQ(larger.entry.NUMBER, 2);
  EXPECT_EQ(larger.extra, 0);
}

TEST(RecordLayoutTest, ClearRecordClearsEveryFieldInTheDirectionGiven) {
  struct Record {
    char NAME[4];
    char GAP[2];  // no field: left alone
    std::int32_t NUMBER;
    std::uint8_t SEQ;
  };
  const RecordLayout layout =
      RecordLayout::Of<Record>().add("NAME", &Record::NAME).add("NUMBER", &Record::NUMBER).add("SEQ", &Record::SEQ);
  // No member starts at zero or blank, so a field that the first clear skipped would be noticed.
  Record record{{'A', 'B', 'C', 'D'}, {'x', 'y'}, 5, 6};
  ClearRecord(layout, &record);
  EXPECT_EQ(std::string(record.NAME, 4), "    ");
  EXPECT_EQ(record.NUMBER, 0);
  EXPECT_EQ(record.SEQ, 0);
  ClearRecord(layout, &record, 1);
  EXPECT_EQ(std::string(record.NAME, 4), std::string(4, '\xFF'));
  EXPECT_EQ(record.NUMBER, INT32_MAX);
  EXPECT_EQ(record.SEQ, UINT8_MAX);
  ClearRecord(layout, &record, -1);
  EXPECT_EQ(std::string(record.NAME, 4), std::string(4, '\0'));
  EXPECT_EQ(record.NUMBER, INT32_MIN);
  // The lowest value of an unsigned field is 0, the same as its cleared value.
  EXPECT_EQ(record.SEQ, 0);
  // Still there after three clears, because clearing goes by the layout's fields and does not fill
  // the record as one block.
  EXPECT_EQ(std::string(record.GAP, 2), "xy");
  ClearRecord(layout, nullptr);  // no record: nothing happens
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Readers that keep what they made of the rows (a list's presented cells) rely on
// changes() moving with every call that can change the rows or their order, and only then.
TEST_F(QueueTest, ChangesCountsEveryCallThatMayChangeTheRowsAndNoOther) {
  struct Step {
    const char* name;
    void (*call)(Queue&);
    bool changes;
  };
  // The steps run in order on one queue and build on each other. The three adds bring it to five
  // rows, so a get at 2 succeeds and one at 99 fails; the second ADDqueue gives FREEqueuea a row
  // to remove.
  const Step steps[] = {
      {"ADDqueue", [](Queue& queue) { ADDqueue(queue); }, true},
      {"ADDqueuekey", [](Queue& queue) { ADDqueuekey(queue, {kName}); }, true},
      {"ADDqueueptr", [](Queue& queue) { ADDqueueptr(queue, 1); }, true},
      {"GETqueueptr", [](Queue& queue) { GETqueueptr(queue, 2); }, false},
      {"GETqueuekey", [](Queue& queue) { GETqueuekey(queue, {kName}); }, false},
      {"GETqueueptr outside", [](Queue& queue) { GETqueueptr(queue, 99); }, false},
      {"reading",
       [](Queue& queue) {
         EXPECT_NE(RECORDSqueue(queue) + POINTERqueue(queue), 0);
         EXPECT_NE(queue.row(1), nullptr);
       },
       false},
      {"PUTqueue",
       [](Queue& queue) {
         // Put needs a current row. The get itself leaves the count alone, as an earlier step
         // shows, so the increase comes from the put.
         GETqueueptr(queue, 1);
         PUTqueue(queue);
       },
       true},
      {"PUTqueuekey",
       [](Queue& queue) {
         GETqueueptr(queue, 1);
         PUTqueuekey(queue, {-kNumber});
       },
       true},
      {"SORTqueuekey", [](Queue& queue) { SORTqueuekey(queue, {kNumber}); }, true},
      {"DELETEqueue",
       [](Queue& queue) {
         GETqueueptr(queue, 1);
         DELETEqueue(queue);
       },
       true},
      {"FREEqueue", [](Queue& queue) { FREEqueue(queue); }, true},
      {"ADDqueue again", [](Queue& queue) { ADDqueue(queue); }, true},
      {"FREEqueuea", [](Queue& queue) { FREEqueuea(queue); }, true},
  };
  Add("Carol", 3);
  Add("Alice", 1);
  for (const Step& step : steps) {
    const std::uint64_t before = q.changes();
    step.call(q);
    // Only growth is asked for, since a single call may count more than once.
    if (step.changes) EXPECT_GT(q.changes(), before) << step.name;
    else EXPECT_EQ(q.changes(), before) << step.name;
  }
}

TEST_F(QueueTest, EveryQueueHasItsOwnSerial) {
  Queue* other = NEWqueue(EntryLayout());
  const std::uint64_t first = other->serial();
  EXPECT_NE(first, q.serial());
  // The serial was saved as a plain value, because after this call the queue it came from is gone.
  DISPOSEqueue(other);
  other = NEWqueue(EntryLayout());  // perhaps at the same address: still another queue
  EXPECT_NE(other->serial(), first);
  EXPECT_NE(other->serial(), q.serial());
  DISPOSEqueue(other);
}

}  // namespace
}  // namespace qor
