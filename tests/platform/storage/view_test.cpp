// Views: order, filter, placing and reading through the primary file's keys.
#include "platform/storage/view.h"

#include <vector>

#include "storage_test_support.h"

namespace {

using namespace storage_test;

// Eight people with mixed-case names are stored in a file and read back through a view, and the
// tests compare the names that come out. SetUp opens the file before the view over it. A test then
// sets an order or filter, picks a starting place with VIEW_SETvl or a reset, and walks from there
// with Read. Reading the view fills the record buffer of `people` and makes that row the file's
// current record, so the two share state: a test can delete through the file what the view has
// just read.
class Views : public EngineTest {
 protected:
  void SetUp() override {
    CreateAndOpen(people);
    const char* names[] = {"Adams", "baker", "Brown", "Dixon", "evans", "Smith", "smith", "Zorn"};
    int age = 20;
    for (const char* name : names) {
      // Ages run from 20 to 27 and the city follows them, even York and odd Bonn: Adams is 20 in
      // York, Dixon 23 in Bonn. The last argument repeats the name, which lets setAtCode find a
      // person by it.
      ADD_PERSON(people, name, age % 2 ? "Bonn" : "York", age, name);
      ++age;
    }
    qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    // Pages hold three rows, so after Adams is read, baker and Brown are already held; the flush
    // test depends on this.
    qor::FILE_BUFFER(view, 3, 2, 0, 60);
  }
  void Order(const std::string& text) {
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, text);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  void Filter(const std::string& text) { qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, text); }
  // Stops at the first error, so running out of rows merely gives a shorter list. `most` matters
  // when the place counts afterwards, because one read more would move the view on.
  std::vector<std::string> Read(bool forward, int most = 100) {
    std::vector<std::string> names;
    while (most-- > 0) {
      forward ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
      if (qor::ERRCODE() != 0) break;
      names.push_back(people.name());
    }
    return names;
  }
  // Must stay above `view`, which is constructed from its file and is destroyed before it.
  PersonFile people{place.file("people.kvd")};
  qor::View view{people.file};
};

TEST_P(Views, KeyOrderReadsBothWaysAndPrevAfterStartYieldsTheLast) {
  Order("UPPER(PER:NAME)");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true),
            (std::vector<std::string>{"Adams", "baker", "Brown", "Dixon", "evans", "Smith", "smith", "Zorn"}));
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(false, 3), (std::vector<std::string>{"Zorn", "smith", "Smith"}));
  Order("-UPPER(PER:NAME)");  // the key read backwards
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 3), (std::vector<std::string>{"Zorn", "smith", "Smith"}));
  Order("PER:CITY,-PER:AGE");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 2), (std::vector<std::string>{"Zorn", "Smith"}));  // Bonn 27, Bonn 25
}

TEST_P(Views, SetFromTheBufferAndResetToTheFile) {
  Order("UPPER(PER:NAME)");
  // Nobody is called "c". As C it falls between BROWN and DIXON, so reading forward starts at
  // Dixon and backward at Brown.
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "c");
  qor::VIEW_SETvl(view, 1);
  EXPECT_EQ(Read(true, 2), (std::vector<std::string>{"Dixon", "evans"}));
  // The reads above left evans in NAME, so the starting value has to be stored again.
  qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, "c");
  qor::VIEW_SETvl(view, 1);
  EXPECT_EQ(Read(false, 2), (std::vector<std::string>{"Brown", "baker"}));
  // The primary file's current record is the view's record: reset the view to it.
  people.setAtCode("evans");
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(people.name(), "evans");
  qor::VIEW_RESETvf(view, people.file);
  EXPECT_EQ(Read(true, 2), (std::vector<std::string>{"evans", "Smith"}));
}

TEST_P(Views, PositionsOfTheViewSurviveDeletion) {
  Order("UPPER(PER:NAME)");
  qor::VIEW_SETvl(view, 0);
  Read(true, 4);  // ... Dixon
  const std::string dixon = qor::FILE_POSITIONf(view);
  Read(true, 1);
  qor::FILE_RESETf(view, dixon);
  EXPECT_EQ(Read(true, 1), std::vector<std::string>{"Dixon"});
  // The reset and single read above made Dixon current again; without them this would delete
  // evans.
  qor::FILE_DELETE(people.file);  // Dixon is the primary file's current record
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::FILE_RESETf(view, dixon);
  EXPECT_EQ(Read(true, 1), std::vector<std::string>{"evans"});
  qor::FILE_RESETf(view, dixon);
  EXPECT_EQ(Read(false, 1), std::vector<std::string>{"Brown"});
  qor::FILE_REGETf(view, dixon);
  EXPECT_EQ(qor::ERRCODE(), qor::err::NoRecord);
}

TEST_P(Views, ResetPastAPositionReadsItsNeighboursAlsoOnceItIsGone) {
  // A key's order and a sorted one (no key leads with the age).
  struct Case {
    const char* order;
    int dixon;  // Dixon's place in the order
    std::vector<std::string> after, before;
  };
  const std::vector<Case> cases = {
      {"UPPER(PER:NAME)", 4, {"evans", "Smith"}, {"Brown", "baker"}},
      {"-PER:AGE", 5, {"Brown", "baker"}, {"evans", "Smith"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Order(c.order);
    qor::VIEW_SETvl(view, 0);
    Read(true, c.dixon);
    ASSERT_EQ(people.name(), "Dixon");
    const std::string dixon = qor::FILE_POSITIONf(view);
    // FILE_RESETf lets the next read return Dixon himself, while this leaves him out in both
    // directions. By falling age he is 23, so forward gives 22 and 21, backward 24 and 25.
    qor::FILE_RESET_PASTf(view, dixon);
    EXPECT_EQ(Read(true, 2), c.after);
    qor::FILE_RESET_PASTf(view, dixon);
    EXPECT_EQ(Read(false, 2), c.before);
  }
  // Dixon deleted: its place still parts the records.
  Order("UPPER(PER:NAME)");
  people.setAtCode("Dixon");
  qor::FILE_NEXT(people.file);
  ASSERT_EQ(people.name(), "Dixon");
  qor::VIEW_RESETvf(view, people.file);
  qor::FILE_NEXT(view);
  const std::string dixon = qor::FILE_POSITIONf(view);
  qor::FILE_DELETE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  qor::FILE_RESET_PASTf(view, dixon);
  EXPECT_EQ(Read(true, 1), std::vector<std::string>{"evans"});
  qor::FILE_RESET_PASTf(view, dixon);
  EXPECT_EQ(Read(false, 1), std::vector<std::string>{"Brown"});
}

TEST_P(Views, FiltersNarrowTheRecordsAndTheirValuesAreNeverSql) {
  Order("UPPER(PER:NAME)");
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  };
  // A doubled quote inside a literal stands for one quote, so the last three filters just compare
  // with odd names that nobody has. Were their tails run as SQL, OR 1=1 would bring back rows
  // where none are expected.
  const std::vector<Case> cases = {
      {"UPPER(PER:NAME) >= 'B' AND UPPER(PER:NAME) < 'E'", {"baker", "Brown", "Dixon"}},
      {"SUB(UPPER(PER:NAME),1,1) = 'S'", {"Smith", "smith"}},
      {"UPPER(PER:NAME) = 'SMITH' AND PER:NAME <> 'smith'", {"Smith"}},
      {"PER:CITY = 'Bonn' AND UPPER(PER:NAME) > 'D'", {"Dixon", "Smith", "Zorn"}},
      {"INSTRING('a',PER:NAME,1,1) <> 0", {"Adams", "baker", "evans"}},
      {"PER:NAME = 'x'') OR 1=1 --'", {}},
      {"PER:NAME = '''; DROP TABLE records; --'", {}},
      {"UPPER(PER:NAME) = 'X'') OR 1=1 --'", {}},
  };
  for (const Case& c : cases) {
    Filter(c.filter);
    ASSERT_EQ(qor::ERRCODE(), 0) << c.filter << ": " << qor::FILEERRORMSG();
    qor::VIEW_SETvl(view, 0);
    EXPECT_EQ(Read(true), c.expected) << c.filter;
    qor::VIEW_SETvl(view, 0);
    auto backwards = c.expected;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(Read(false), backwards) << c.filter;
  }
  EXPECT_EQ(qor::RECORDS(people.file), 8);
}

TEST_P(Views, TextsThatDoNotParseAreRefusedAndLeaveNoFilter) {
  Filter("PER:NAME = 'Adams");
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_EQ(qor::FILEERRORCODE(), "syntax");
  EXPECT_NE(qor::FILEERRORMSG().find("at character"), std::string::npos) << qor::FILEERRORMSG();
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true).size(), 8u);
  // Two fields without a comma between them. The property is set directly because Order would
  // count the refusal as a test failure.
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "PER:BORN PER:AGE");
  EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
  EXPECT_EQ(qor::FILEERRORCODE(), "syntax");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 2), (std::vector<std::string>{"Adams", "baker"}));  // the file's own order
  EXPECT_EQ(qor::FILE_GET_PROPERTY(view, qor::prop::ViewFileCount), "1");
  EXPECT_EQ(qor::FindFile(std::stoi(qor::FILE_GET_PROPERTY(view, qor::prop::ViewFile, 1))), &people.file);
}

TEST_P(Views, PagesReadAheadAreDroppedByWritesTimeoutAndFlush) {
  Order("UPPER(PER:NAME)");
  qor::VIEW_SETvl(view, 0);
  EXPECT_EQ(Read(true, 1), std::vector<std::string>{"Adams"});  // "baker", "Brown" read ahead
  // Another station renames baker; this view still serves its page until flushed.
  PersonFile other(place.file("people.kvd"));
  qor::FILE_OPEN(other.file, qor::OpenMode::ReadWriteShared);
  other.setAtCode("baker");
  qor::FILE_NEXT(other.file);
  // Bakker sorts where baker did, between ADAMS and BROWN, so the row after Adams is still the
  // same person and the spelling alone tells a fresh page from a held one.
  qor::StoreFixed(other.record.NAME, sizeof other.record.NAME, "Bakker");
  qor::FILE_PUTf(other.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_FLUSH(view);
  EXPECT_EQ(Read(true, 1), std::vector<std::string>{"Bakker"});
  qor::FILE_CLOSE(other.file);
}

ON_BOTH_ENGINES(Views);

}  // namespace
