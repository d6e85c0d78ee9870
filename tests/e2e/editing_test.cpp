// The real quillet's editing modes on a virtual display, driven with real X input: with
// --edit a person is inserted, changed and deleted in the list (and Esc during an insert
// adds nothing), with --edit=form the same through the update form, each change checked
// in Data.kvd with sqlite3; and two stations editing the same record, the second save
// refused with the message while the file keeps the first station's change.
#include "tests/e2e/binary_fixture.h"

namespace quillet::e2e {
namespace {

constexpr int kRecords = 200;
// The test's person: a last name that sorts before every generated one.
constexpr const char* kPerson = "select LNAME || '|' || FNAME from records where LNAME like 'Aaa%'";

class EditingBinaryTest : public QuilletBinaryTest {
 protected:
  std::string Start(const std::vector<std::string>& options) {
    GenerateDataFile(kRecords);
    StartProgram(options);
    const std::string window = WindowOf(program_->pid(), kBrowseTitle);
    if (!window.empty()) Settled(window);
    return window;
  }
  std::string Count() { return Sql("select count(*) from records"); }

  // Two stations with `option` on one data file, each with its browse window shown: this
  // test's program (`first_`) and another (`other_`, `second_`). False when one did not
  // appear.
  bool StartTwoStations(const std::string& option) {
    first_ = Start({option});
    if (first_.empty()) return false;
    other_ = &StartStation({option});
    second_ = WindowOf(other_->pid(), kBrowseTitle);
    if (second_.empty()) return false;
    Settled(second_);
    return true;
  }
  // Both stations closed with Esc, each ending well.
  void CloseBoth() {
    PressKey(first_, "Escape");
    EXPECT_EQ(program_->waitForExit(5s), 0);
    PressKey(second_, "Escape");
    EXPECT_EQ(other_->waitForExit(5s), 0);
  }

  std::string first_, second_;
  ChildProcess* other_ = nullptr;
};

TEST_F(EditingBinaryTest, InTheListInsertChangeDeleteAndEscDuringAnInsert) {
  const std::string window = Start({"--edit"});
  ASSERT_FALSE(window.empty()) << "the browse window did not appear";

  PressKey(window, "Insert");
  Type(window, "Aaaquillet");
  PressKey(window, "Tab");
  Type(window, "Ann");
  PressKey(window, "Return");
  EXPECT_EQ(SqlUntil(kPerson, "Aaaquillet|Ann\n"), "Aaaquillet|Ann\n") << "Enter did not add the record";

  PressKey(window, "ctrl+Return");  // the record added is the selected one
  Type(window, "Aaabel");           // the editor's text is wholly selected: typing replaces it
  PressKey(window, "Return");
  EXPECT_EQ(SqlUntil(kPerson, "Aaabel|Ann\n"), "Aaabel|Ann\n") << "Enter did not change the record";

  PressKey(window, "Delete");
  const std::string confirm = WindowOf(program_->pid(), "Confirm Delete");
  ASSERT_FALSE(confirm.empty()) << "Delete asked nothing";
  PressKey(confirm, "Return");  // Yes
  EXPECT_TRUE(Gone(program_->pid(), "Confirm Delete"));
  EXPECT_EQ(SqlUntil(kPerson, ""), "") << "Yes did not delete the record";

  PressKey(window, "Insert");
  Type(window, "Aaazed");
  PressKey(window, "Escape");
  Settled(window);
  EXPECT_EQ(Sql(kPerson), "");
  EXPECT_EQ(Count(), std::to_string(kRecords) + "\n") << "Esc during an insert added a record";

  PressKey(window, "Escape");  // closes the window as "Close" does
  EXPECT_EQ(program_->waitForExit(5s), 0);
}

TEST_F(EditingBinaryTest, InAFormInsertChangeAndDelete) {
  const std::string window = Start({"--edit=form"});
  ASSERT_FALSE(window.empty()) << "the browse window did not appear";

  PressKey(window, "Insert");
  const std::string adding = WindowOf(program_->pid(), "Add a Person");
  ASSERT_FALSE(adding.empty()) << "Insert opened no form";
  Type(adding, "Aaaquillet");
  PressKey(adding, "Tab");
  Type(adding, "Ann");
  PressKey(adding, "Return");
  const std::string another = WindowOf(program_->pid(), "Record Added");
  ASSERT_FALSE(another.empty()) << "the form did not ask whether to add another record";
  PressKey(another, "n");
  EXPECT_TRUE(Gone(program_->pid(), "Add a Person")) << "No did not close the form";
  EXPECT_EQ(Sql(kPerson), "Aaaquillet|Ann\n") << "the form did not add the record";

  PressKey(window, "ctrl+Return");
  const std::string changing = WindowOf(program_->pid(), "Change a Person");
  ASSERT_FALSE(changing.empty()) << "Ctrl+Enter opened no form";
  PressKey(changing, "Tab");  // to the first name, wholly selected
  Type(changing, "Bea");
  PressKey(changing, "Return");
  EXPECT_TRUE(Gone(program_->pid(), "Change a Person")) << "OK did not close the form";
  EXPECT_EQ(Sql(kPerson), "Aaaquillet|Bea\n") << "the form did not change the record";

  PressKey(window, "Delete");
  const std::string confirm = WindowOf(program_->pid(), "Confirm Delete");
  ASSERT_FALSE(confirm.empty()) << "Delete asked nothing";
  PressKey(confirm, "Return");
  EXPECT_TRUE(Gone(program_->pid(), "Confirm Delete"));
  EXPECT_EQ(SqlUntil(kPerson, ""), "") << "Yes did not delete the record";
  EXPECT_EQ(Count(), std::to_string(kRecords) + "\n");

  PressKey(window, "Escape");  // closes the window as "Close" does
  EXPECT_EQ(program_->waitForExit(5s), 0);
}

TEST_F(EditingBinaryTest, TwoStationsEditingOneRecordTheSecondSaveIsRefused) {
  ASSERT_TRUE(StartTwoStations("--edit")) << "a station's window did not appear";
  const std::string &first = first_, &second = second_;
  ChildProcess& other = *other_;

  // The second station starts changing the first record (it reads it now) ...
  PressKey(second, "ctrl+Return");
  PressKey(second, "Tab");
  // ... the first station changes it and saves ...
  PressKey(first, "ctrl+Return");
  PressKey(first, "Tab");
  Type(first, "FromFirst");
  PressKey(first, "Return");
  const std::string changed = "select count(*) from records where FNAME = 'FromFirst'";
  ASSERT_EQ(SqlUntil(changed, "1\n"), "1\n") << "the first station's change was not saved";
  // ... and the second station's save is refused with the message.
  Type(second, "FromSecond");
  PressKey(second, "Return");
  const std::string refused = WindowOf(other.pid(), "Record Was Not Updated");
  EXPECT_FALSE(refused.empty()) << "the second station was not told";
  EXPECT_EQ(Sql(changed), "1\n");
  EXPECT_EQ(Sql("select count(*) from records where FNAME = 'FromSecond'"), "0\n");
  if (!refused.empty()) {
    PressKey(refused, "Return");
    EXPECT_TRUE(Gone(other.pid(), "Record Was Not Updated"));
  }
  PressKey(second, "Escape");  // leaves the row as stored
  Settled(second);
  EXPECT_EQ(Sql(changed), "1\n");

  CloseBoth();
}

// The first record in the list's order, as sqlite3 prints `columns` of it.
std::string FirstRecord(const std::string& columns) {
  return "select " + columns +
         " from records where kvd_id = (select kvd_id from records order by kvd_key_BY_LNAME limit 1)";
}

// Two stations change different fields of one record in the list: the second station's
// row is read again when its edit starts, so its save keeps the first station's change;
// a save refused because the first station saved meanwhile keeps the row on the screen,
// and Enter again saves only the field typed, over the record as it now is.
TEST_F(EditingBinaryTest, TwoStationsChangingOneRecordInTheListLoseNeitherChange) {
  ASSERT_TRUE(StartTwoStations("--edit")) << "a station's window did not appear";
  const std::string &first = first_, &second = second_;
  ChildProcess& other = *other_;
  const std::string person = FirstRecord("LNAME");
  const std::string fields = FirstRecord("ADD1 || '|' || CITYFROM");

  // The first station changes the address; the second still shows the old row.
  PressKey(first, "ctrl+Return");
  PressKey(first, "Tab");
  PressKey(first, "Tab");
  Type(first, "1 First Road");
  PressKey(first, "Return");
  ASSERT_EQ(SqlUntil(FirstRecord("ADD1"), "1 First Road\n"), "1 First Road\n") << "the first save was not made";
  // The second station changes only the city.
  PressKey(second, "ctrl+Return");
  for (int n = 0; n < 3; ++n) PressKey(second, "Tab");
  Type(second, "Secondton");
  PressKey(second, "Return");
  EXPECT_EQ(SqlUntil(fields, "1 First Road|Secondton\n"), "1 First Road|Secondton\n")
      << "the second save wrote the old address over the first station's";

  // The second station starts a change, the first saves meanwhile, the second saves.
  PressKey(second, "ctrl+Return");
  PressKey(second, "Tab");
  PressKey(second, "Tab");
  PressKey(first, "ctrl+Return");
  for (int n = 0; n < 3; ++n) PressKey(first, "Tab");
  Type(first, "Firstville");
  PressKey(first, "Return");
  ASSERT_EQ(SqlUntil(fields, "1 First Road|Firstville\n"), "1 First Road|Firstville\n");
  Type(second, "2 Second Street");
  PressKey(second, "Return");
  const std::string refused = WindowOf(other.pid(), "Record Was Not Updated");
  ASSERT_FALSE(refused.empty()) << "the second station was not told";
  EXPECT_EQ(Sql(fields), "1 First Road|Firstville\n");
  PressKey(refused, "Return");
  EXPECT_TRUE(Gone(other.pid(), "Record Was Not Updated"));
  PressKey(second, "Return");  // saves what was typed over the record as it now is
  EXPECT_EQ(SqlUntil(fields, "2 Second Street|Firstville\n"), "2 Second Street|Firstville\n")
      << "Enter again did not save the address alone";
  EXPECT_FALSE(Sql(person).empty());

  CloseBoth();
}

// Two stations change one record in forms: the save of the form read before the other
// station's is refused with the message, the form stays open with what was typed, and OK
// again saves the field typed over the record as the other station left it.
TEST_F(EditingBinaryTest, TwoFormsChangingOneRecordTheRefusedFormKeepsWhatWasTyped) {
  ASSERT_TRUE(StartTwoStations("--edit=form")) << "a station's window did not appear";
  const std::string &first = first_, &second = second_;
  ChildProcess& other = *other_;
  const std::string fields = FirstRecord("FNAME || '|' || ADD1");

  PressKey(first, "ctrl+Return");
  const std::string firstForm = WindowOf(program_->pid(), "Change a Person");
  ASSERT_FALSE(firstForm.empty()) << "Ctrl+Enter opened no form";
  PressKey(firstForm, "Tab");
  Type(firstForm, "Mine");

  PressKey(second, "ctrl+Return");
  const std::string secondForm = WindowOf(other.pid(), "Change a Person");
  ASSERT_FALSE(secondForm.empty()) << "Ctrl+Enter opened no form on the second station";
  PressKey(secondForm, "Tab");
  PressKey(secondForm, "Tab");
  Type(secondForm, "2 Second Street");
  PressKey(secondForm, "Return");
  EXPECT_TRUE(Gone(other.pid(), "Change a Person")) << "the second station's OK did not close its form";
  const std::string before = Sql(FirstRecord("FNAME"));
  ASSERT_EQ(SqlUntil(FirstRecord("ADD1"), "2 Second Street\n"), "2 Second Street\n");

  PressKey(firstForm, "Return");
  const std::string refused = WindowOf(program_->pid(), "Record Was Not Updated");
  ASSERT_FALSE(refused.empty()) << "the first station's form was not told";
  PressKey(refused, "Return");
  EXPECT_TRUE(Gone(program_->pid(), "Record Was Not Updated"));
  EXPECT_FALSE(WindowsOf(program_->pid(), "Change a Person").empty()) << "the refused form closed";
  EXPECT_EQ(Sql(FirstRecord("FNAME")), before);
  PressKey(firstForm, "Return");
  EXPECT_TRUE(Gone(program_->pid(), "Change a Person")) << "OK again did not save the form";
  EXPECT_EQ(SqlUntil(fields, "Mine|2 Second Street\n"), "Mine|2 Second Street\n")
      << "OK again did not save the first name alone over the other station's record";

  CloseBoth();
}

}  // namespace
}  // namespace quillet::e2e
