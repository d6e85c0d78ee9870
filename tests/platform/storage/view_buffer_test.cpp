// The page buffer of views (and the read-ahead of files): which reads are served from the
// pages kept, what they show of other stations' changes, and that NEXT and PREV give the
// records a plain reading in the order gives.
#include <atomic>
#include <random>
#include <string_view>
#include <vector>

#include "platform/storage/cursor.h"
#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

constexpr const char* kChanged = "Changed";

// One record as the view delivered it.
struct Seen {
  std::string name, city, code;
  int age = 0;
};

Seen SeenIn(const PersonFile& people) {
  return {people.name(), std::string(qor::TrimRight(std::string_view(people.record.CITY, sizeof people.record.CITY))),
          people.code(), people.record.AGE};
}

// Counts the reading queries (keyset fetches) run on a file's own connection.
class FetchCounter : public StatementCounter {
 public:
  explicit FetchCounter(qor::File& file) : StatementCounter(file, {" ORDER BY ", " LIMIT "}) {}
  int fetches() const { return count(); }
};

// A clock the tests move by hand.
std::atomic<std::int64_t> fakeSeconds{0};
std::chrono::steady_clock::time_point FakeNow() {
  return std::chrono::steady_clock::time_point(std::chrono::seconds(fakeSeconds.load()));
}

class ViewBuffer : public EngineTest {
 protected:
  static constexpr int kRecords = 23;

  void SetUp() override {
    CreateAndOpen(people);
    // Adding order differs from name order; ages and cities repeat.
    for (int i = 0; i < kRecords; ++i) {
      const std::string name = std::string(1, static_cast<char>('A' + (i * 7) % kRecords)) + "-" + std::to_string(i);
      ADD_PERSON(people, name, i % 3 == 0 ? "Bonn" : "York", 20 + (i * 5) % 11, "c" + std::to_string(i));
    }
    qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  void Buffer(int pageSize, int pagesBehind, int pagesAhead, int timeout = 60) {
    qor::FILE_BUFFER(view, pageSize, pagesBehind, pagesAhead, timeout);
    ASSERT_EQ(qor::ERRCODE(), 0);
  }
  void OrderAndFilter(const std::string& order, const std::string& filter) {
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, order);
    ASSERT_EQ(qor::ERRCODE(), 0) << order << ": " << qor::FILEERRORMSG();
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
    ASSERT_EQ(qor::ERRCODE(), 0) << filter << ": " << qor::FILEERRORMSG();
  }
  // Every record of the view from its start, read one query at a time.
  std::vector<Seen> PlainRead() {
    Buffer(1, 0, 0);
    qor::VIEW_SETvl(view, 0);
    std::vector<Seen> rows;
    for (qor::FILE_NEXT(view); qor::ERRCODE() == 0; qor::FILE_NEXT(view)) rows.push_back(SeenIn(people));
    EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
    return rows;
  }
  // N next, P previous, S back to the start, F flush; the name read or "33".
  std::string Step(char op) {
    switch (op) {
      case 'S': qor::VIEW_SETvl(view, 0); return "";
      case 'F': qor::FILE_FLUSH(view); return "";
      default: op == 'N' ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
    }
    if (qor::ERRCODE() == qor::err::NoRecord) return "33";
    return qor::ERRCODE() == 0 ? people.name() : "error " + qor::FILEERRORMSG();
  }
  // Another station sets the city of the record with `code`.
  void ChangeElsewhere(const std::string& code, const std::string& city = kChanged) {
    if (!other) {
      other = std::make_unique<PersonFile>(place.file("people.kvd"));
      qor::FILE_OPEN(other->file, qor::OpenMode::ReadWriteShared);
      ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    }
    other->setAtCode(code);
    qor::FILE_NEXT(other->file);
    ASSERT_EQ(other->code(), code);
    qor::StoreFixed(other->record.CITY, sizeof other->record.CITY, city);
    qor::FILE_PUTf(other->file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }

  PersonFile people{place.file("people.kvd")};
  qor::View view{people.file};
  std::unique_ptr<PersonFile> other;
};

// Puts a test clock in place for the life of the guard.
class FakeClock {
 public:
  FakeClock() : previous_(qor::storage::SetCursorClock(&FakeNow)) {}
  ~FakeClock() { qor::storage::SetCursorClock(previous_); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

 private:
  qor::storage::CursorClock previous_;
};

// What NEXT and PREV give over `scanned` (the records the view's order and range pass
// through, in order) when the filter lets only `passes` through: each record passed
// over becomes the place reading goes on from, and at an end the place stays.
class PlainModel {
 public:
  PlainModel(std::vector<std::string> scanned, std::vector<bool> passes)
      : scanned_(std::move(scanned)), passes_(std::move(passes)) {}
  std::string step(char op) {
    if (op == 'S') at_ = kStart;
    if (op == 'S' || op == 'F') return "";
    const bool forward = op == 'N';
    const auto size = static_cast<std::ptrdiff_t>(scanned_.size());
    std::ptrdiff_t next = at_ == kStart ? (forward ? 0 : size - 1) : at_ + (forward ? 1 : -1);
    for (; next >= 0 && next < size; next += forward ? 1 : -1) {
      at_ = next;
      if (passes_[static_cast<std::size_t>(next)]) return scanned_[static_cast<std::size_t>(next)];
    }
    return "33";
  }

 private:
  static constexpr std::ptrdiff_t kStart = -2;
  std::vector<std::string> scanned_;
  std::vector<bool> passes_;
  std::ptrdiff_t at_ = kStart;
};

std::string RandomWalk(unsigned seed) {
  std::mt19937 random(seed);
  std::string ops = "S";
  while (ops.size() < 400) {
    const int pick = static_cast<int>(random() % 20);
    if (pick == 0) ops += 'F';
    if (pick == 1) ops += 'S';
    ops += std::string(1 + random() % 13, pick % 2 ? 'N' : 'P');
  }
  return ops;
}

TEST_P(ViewBuffer, NextAndPrevGiveWhatAPlainReadGivesInEverySequence) {
  struct Reading {
    const char* order;
    const char* scanFilter;  // the part of the filter that bounds the index range read
    const char* filter;
    bool (*passes)(const Seen&);
  };
  const std::vector<Reading> readings = {
      {"UPPER(PER:NAME)", "", "", [](const Seen&) { return true; }},
      {"-UPPER(PER:NAME)", "", "", [](const Seen&) { return true; }},
      {"", "", "", [](const Seen&) { return true; }},
      {"PER:CITY,-PER:AGE", "", "", [](const Seen&) { return true; }},
      {"UPPER(PER:NAME)", "", "PER:CITY = 'Bonn'", [](const Seen& s) { return s.city == "Bonn"; }},
      {"-UPPER(PER:NAME)", "UPPER(PER:NAME) >= 'D' AND UPPER(PER:NAME) < 'R'",
       "UPPER(PER:NAME) >= 'D' AND UPPER(PER:NAME) < 'R' AND PER:AGE > 24", [](const Seen& s) { return s.age > 24; }},
      {"-PER:CITY,PER:AGE", "", "PER:AGE < 23 OR PER:AGE = 30",
       [](const Seen& s) { return s.age < 23 || s.age == 30; }},
      // Orders of no key, read through a sorted temporary index.
      {"PER:AGE,-UPPER(PER:NAME)", "", "", [](const Seen&) { return true; }},
      {"-PER:AGE", "", "PER:CITY = 'Bonn'", [](const Seen& s) { return s.city == "Bonn"; }},
  };
  const std::vector<std::string> sequences = {
      std::string(26, 'N') + "PPPP",  // past the end, then back
      std::string(26, 'P') + "NNNN",  // from the start backwards, past the first
      "NNNNNNNNNNN" + std::string(13, 'P') + std::string(25, 'N'),
      "NNNPNPNPPPNNNNNNPPPPPPPPPPPPPPPPPPPPPPNNSPPPNNNN",
      "NNNNNNNFPPPPSNNNPPPPFNNNNNNNNNNNNNNNNNNNNNNNNNPPFPP",
      RandomWalk(7),
      RandomWalk(11),
  };
  struct Pages {
    int size, behind, ahead;
  };
  const std::vector<Pages> buffers = {{1, 0, 0}, {3, 2, 0}, {3, 0, 1}, {4, 1, 2}, {20, 2, 0}, {2, 5, 0}, {5, 0, 0}};
  for (const Reading& reading : readings) {
    OrderAndFilter(reading.order, reading.scanFilter);
    std::vector<std::string> scanned;
    std::vector<bool> passes;
    for (const Seen& seen : PlainRead()) {
      scanned.push_back(seen.name);
      passes.push_back(reading.passes(seen));
    }
    ASSERT_GT(scanned.size(), 5u) << reading.order << " / " << reading.scanFilter;
    OrderAndFilter(reading.order, reading.filter);
    for (const Pages& pages : buffers) {
      Buffer(pages.size, pages.behind, pages.ahead);
      for (const std::string& ops : sequences) {
        PlainModel model(scanned, passes);
        std::vector<std::string> expected, got;
        Step('S');
        for (char op : ops) {
          expected.push_back(model.step(op));
          got.push_back(Step(op));
        }
        ASSERT_EQ(got, expected) << "order \"" << reading.order << "\" filter \"" << reading.filter << "\" pages "
                                 << pages.size << "/" << pages.behind << "/" << pages.ahead << " steps " << ops;
      }
    }
  }
}

TEST_P(ViewBuffer, ReadingBackIsServedFromThePagesKeptAndBeyondThemFromTheFile) {
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  const std::vector<Seen> rows = PlainRead();
  Buffer(3, 2, 0);
  qor::VIEW_SETvl(view, 0);
  FetchCounter counter(people.file);
  struct Expect {
    char op;
    int row;  // -1: 33
    bool changed;
    int fetches;  // queries run so far
  };
  auto check = [&](const std::vector<Expect>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Expect& e = steps[i];
      const std::string name = Step(e.op);
      const std::string where = "step " + std::to_string(i) + " " + e.op;
      if (e.row < 0) {
        EXPECT_EQ(name, "33") << where;
      } else {
        EXPECT_EQ(name, rows[static_cast<std::size_t>(e.row)].name) << where;
        EXPECT_EQ(SeenIn(people).city == kChanged, e.changed) << where << " " << name;
      }
      EXPECT_EQ(counter.fetches(), e.fetches) << where;
    }
  };
  // Pages 0-2, 3-5, 6-8 are fetched; rows 0-5 are the two pages behind row 6.
  check({{'N', 0, false, 1},
         {'N', 1, false, 1},
         {'N', 2, false, 1},
         {'N', 3, false, 2},
         {'N', 4, false, 2},
         {'N', 5, false, 2},
         {'N', 6, false, 3}});
  for (int row : {1, 7, 9}) ChangeElsewhere(rows[static_cast<std::size_t>(row)].code);
  check({
      {'N', 7, false, 3},                     // read ahead before the change
      {'N', 8, false, 3}, {'N', 9, true, 4},  // beyond the window: fetched now; rows 0-2 are dropped, 3-8 kept behind
      {'P', 8, false, 4}, {'P', 7, false, 4}, {'P', 6, false, 4},  {'P', 5, false, 4}, {'P', 4, false, 4},
      {'P', 3, false, 4}, {'P', 2, false, 5},  // beyond the pages kept: fetched again, rows 9-11 dropped
      {'P', 1, true, 5},  {'P', 0, false, 5}, {'P', -1, false, 6},  // the start of the file is asked of the file
      {'N', 1, true, 6},                                            // what was read stays
      {'N', 2, false, 6}, {'N', 3, false, 6}, {'N', 4, false, 6},  {'N', 5, false, 6}, {'N', 6, false, 6},
      {'N', 7, false, 6}, {'N', 8, false, 6}, {'N', 9, true, 7},  // dropped when reading back: fetched again
  });
  // After a flush the next read goes to the file, in either direction.
  qor::FILE_FLUSH(view);
  EXPECT_EQ(Step('P'), rows[8].name);
  EXPECT_EQ(counter.fetches(), 8);
  EXPECT_EQ(Step('P'), rows[7].name);
  EXPECT_EQ(SeenIn(people).city, kChanged);
}

TEST_P(ViewBuffer, PagesAheadSetHowFarAheadRecordsAreRead) {
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  const std::vector<Seen> rows = PlainRead();
  struct Case {
    int pagesAhead;
    bool row4Changed, row6Changed;  // pages of 3: rows 4 and 6 lie in the second and third page
    int fetches;                    // to read rows 0-6
  };
  const std::vector<Case> cases = {{0, true, true, 3}, {1, false, true, 2}, {2, false, false, 1}};
  for (const Case& c : cases) {
    Buffer(3, 0, c.pagesAhead);
    qor::VIEW_SETvl(view, 0);
    FetchCounter counter(people.file);
    ASSERT_EQ(Step('N'), rows[0].name);
    ChangeElsewhere(rows[4].code);
    ChangeElsewhere(rows[6].code);
    std::vector<bool> changed;
    for (int row = 1; row <= 6; ++row) {
      ASSERT_EQ(Step('N'), rows[static_cast<std::size_t>(row)].name);
      changed.push_back(SeenIn(people).city == kChanged);
    }
    EXPECT_EQ(changed, (std::vector<bool>{false, false, false, c.row4Changed, false, c.row6Changed}))
        << "pages ahead " << c.pagesAhead;
    EXPECT_EQ(counter.fetches(), c.fetches) << "pages ahead " << c.pagesAhead;
    for (std::size_t row : {4u, 6u}) ChangeElsewhere(rows[row].code, rows[row].city);  // back as they were
  }
}

TEST_P(ViewBuffer, PagesOlderThanTheTimeoutAreReadAgain) {
  FakeClock clock;
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  const std::vector<Seen> rows = PlainRead();
  struct Case {
    int timeout, secondsLater;
    bool seen;
  };
  const std::vector<Case> cases = {
      {60, 59, false}, {60, 60, true}, {60, 3600, true}, {1, 1, true}, {0, 100000, false}};  // 0: no age limit
  for (const Case& c : cases) {
    fakeSeconds = 1000;
    Buffer(3, 2, 0, c.timeout);
    qor::VIEW_SETvl(view, 0);
    ASSERT_EQ(Step('N'), rows[0].name);
    ASSERT_EQ(Step('N'), rows[1].name);
    ChangeElsewhere(rows[0].code);  // behind
    ChangeElsewhere(rows[2].code);  // ahead
    fakeSeconds += c.secondsLater;
    ASSERT_EQ(Step('N'), rows[2].name);
    EXPECT_EQ(SeenIn(people).city == kChanged, c.seen) << c.timeout << "s, " << c.secondsLater << "s later";
    ASSERT_EQ(Step('P'), rows[1].name);
    ASSERT_EQ(Step('P'), rows[0].name);
    EXPECT_EQ(SeenIn(people).city == kChanged, c.seen) << c.timeout << "s, " << c.secondsLater << "s later";
    for (std::size_t row : {0u, 2u}) ChangeElsewhere(rows[row].code, rows[row].city);  // back as they were
  }
}

TEST_P(ViewBuffer, WritesOfThisStationAndHeldReadsSeeTheRecordAsItIsNow) {
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  const std::vector<Seen> rows = PlainRead();
  enum class Then { Nothing, WriteHere, Hold };
  struct Case {
    Then then;
    bool seen;
  };
  for (const Case& c : {Case{Then::Nothing, false}, Case{Then::WriteHere, true}, Case{Then::Hold, true}}) {
    Buffer(20, 2, 0);
    qor::VIEW_SETvl(view, 0);
    ASSERT_EQ(Step('N'), rows[0].name);
    ASSERT_EQ(Step('N'), rows[1].name);
    ChangeElsewhere(rows[0].code);
    ChangeElsewhere(rows[2].code);
    if (c.then == Then::WriteHere) {
      qor::FILE_PUTf(people.file);  // rows[1], unchanged
      ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    }
    if (c.then == Then::Hold) qor::FILE_HOLDf(people.file);
    ASSERT_EQ(Step('N'), rows[2].name);
    EXPECT_EQ(SeenIn(people).city == kChanged, c.seen) << static_cast<int>(c.then);
    if (c.then == Then::Hold) qor::FILE_HOLDf(people.file);
    ASSERT_EQ(Step('P'), rows[1].name);
    ASSERT_EQ(Step('P'), rows[0].name);
    EXPECT_EQ(SeenIn(people).city == kChanged, c.seen) << static_cast<int>(c.then);
    for (std::size_t row : {0u, 2u}) ChangeElsewhere(rows[row].code, rows[row].city);  // back as they were
  }
}

// Files read ahead with QUICKSCAN through the same buffer: a page of records, none kept
// behind the page, memo parts fetched when a read wants them and left alone when not.
class FileReadAhead : public EngineTest {};

TEST_P(FileReadAhead, QuickScanKeepsItsPageAndMemoPartsFollowTheReads) {
  PersonFile notes(place.file("notes.kvd"), /*withMemo*/ true);
  CreateAndOpen(notes);
  for (const char* name : {"Adams", "Baker", "Brown", "Dixon"}) {
    notes.set(name, "York", 30, name);
    qor::FILE_SET_PROPERTY(notes.file, qor::prop::MemoPart, -1, std::string("note of ") + name);
    qor::FILE_ADDf(notes.file);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  qor::FILE_SEND(notes.file, "QUICKSCAN=on");
  FetchCounter counter(notes.file);
  auto memo = [&] { return qor::FILE_GET_PROPERTY(notes.file, qor::prop::MemoPart, -1); };
  qor::FILE_SETk(notes.byName());
  qor::FILE_NOMEMO(notes.file);
  qor::FILE_NEXT(notes.file);  // the page is read without memo parts
  EXPECT_EQ(notes.name(), "Adams");
  qor::FILE_NEXT(notes.file);  // wants them: read again
  EXPECT_EQ(notes.name(), "Baker");
  EXPECT_EQ(memo(), "note of Baker");
  EXPECT_EQ(counter.fetches(), 2);
  qor::FILE_SET_PROPERTY(notes.file, qor::prop::MemoPart, -1, "scribbled");
  qor::FILE_NOMEMO(notes.file);
  qor::FILE_NEXT(notes.file);  // from the page, which has them: still left alone
  EXPECT_EQ(notes.name(), "Brown");
  EXPECT_EQ(memo(), "scribbled");
  qor::FILE_PREV(notes.file);  // back within the page: no query
  EXPECT_EQ(notes.name(), "Baker");
  EXPECT_EQ(memo(), "note of Baker");
  EXPECT_EQ(counter.fetches(), 2);
  qor::FILE_PREV(notes.file);  // before the page
  EXPECT_EQ(notes.name(), "Adams");
  EXPECT_EQ(counter.fetches(), 3);
  qor::FILE_PREV(notes.file);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
  EXPECT_EQ(counter.fetches(), 4);
  qor::FILE_SEND(notes.file, "QUICKSCAN=off");
  qor::FILE_SETk(notes.byName());
  for (int i = 0; i < 3; ++i) qor::FILE_NEXT(notes.file);
  qor::FILE_PREV(notes.file);
  EXPECT_EQ(notes.name(), "Baker");
  EXPECT_EQ(counter.fetches(), 8);  // without read-ahead every read is a query
}

ON_BOTH_ENGINES(ViewBuffer);
ON_BOTH_ENGINES(FileReadAhead);

}  // namespace
