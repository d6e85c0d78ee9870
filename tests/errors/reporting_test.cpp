// Presenting an entry by its severity, and what Report, Raise and Prompt answer.
#include <string>

#include "error_manager_fixture.h"

namespace quillet {
namespace {

// Begins with two spaces because it is joined straight onto the message: "Cannot go on with
// Data.kvd." becomes "Cannot go on with Data.kvd.  Press OK to end this application".
constexpr std::string_view kHaltSuffix = "  Press OK to end this application";

// One severity paired with one pressed button. Severities 1 and 4 both ask, and they answer the
// same way.
struct AskCase {
  std::uint8_t severity;
  int answer;  // 0: not scripted, the default button is taken
  Outcome expected;
};

class AskingSeverity : public ErrorManagerTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskingSeverity, AsksYesOrNoWithYesPreselected) {
  const AskCase& c = GetParam();
  // A row is id, severity, title and message. The title becomes the caption of the box, and %File
  // in the message is replaced by the name given to SetFileName.
  LoadRows({{901, c.severity, "Question", "Go on with %File?"}});
  errors_.SetFileName("Data.kvd");
  // With nothing scripted the box takes its default button, so the case with answer 0 shows by its
  // outcome, Proceed, that Yes really is preselected.
  if (c.answer != 0) backend_->answerMessageBox(c.answer);
  EXPECT_EQ(errors_.Report(901), c.expected);
  const auto box = OnlyBox();
  EXPECT_EQ(box.request.text, "Go on with Data.kvd?");
  EXPECT_EQ(box.request.caption, "Question");
  EXPECT_EQ(box.request.icon, qor::icon::Exclamation);
  EXPECT_EQ(box.request.buttons, qor::button::Yes + qor::button::No);
  EXPECT_EQ(box.request.defaultButton, qor::button::Yes);
}

INSTANTIATE_TEST_SUITE_P(ConfirmAndDeclined, AskingSeverity,
                         ::testing::Values(AskCase{1, qor::button::Yes, Outcome::Proceed},
                                           AskCase{1, qor::button::No, Outcome::Declined},
                                           AskCase{1, 0, Outcome::Proceed},
                                           AskCase{4, qor::button::Yes, Outcome::Proceed},
                                           AskCase{4, qor::button::No, Outcome::Declined}));

class HaltingSeverity : public ErrorManagerTest, public ::testing::WithParamInterface<std::uint8_t> {};

// The box must come before the end of the program: Report shows the message with the suffix, and
// only then leaves by throwing qor::Halted.
TEST_P(HaltingSeverity, TellsTheUserThenEndsTheProgram) {
  LoadRows({{905, GetParam(), "Fatal", "Cannot go on with %File."}});
  errors_.SetFileName("Data.kvd");
  // Stays false only when Report leaves by an exception. Without it, a Report that simply returned
  // would skip the catch block and its checks unnoticed.
  bool returned = false;
  try {
    errors_.Report(905);
    returned = true;
  } catch (const qor::Halted& halted) {
    EXPECT_EQ(halted.level, 1) << "an error that ends the program ends it with exit code 1";
    // The halt carries the title of the row, not its message.
    EXPECT_EQ(halted.text, "Fatal");
  }
  EXPECT_FALSE(returned);
  const auto box = OnlyBox();
  EXPECT_EQ(box.request.text, "Cannot go on with Data.kvd." + std::string(kHaltSuffix));
  EXPECT_EQ(box.request.caption, "Fatal");
  EXPECT_EQ(box.request.icon, qor::icon::Hand);
  EXPECT_EQ(box.request.buttons, qor::button::Ok);
  EXPECT_EQ(box.request.defaultButton, qor::button::Ok);
  // The backend keeps its own record of halts besides the exception, so this also shows that one
  // Report halts once.
  ASSERT_EQ(backend_->halts().size(), 1u);
}

// Internal, Halt, and every code above Notified.
INSTANTIATE_TEST_SUITE_P(InternalHaltAndOther, HaltingSeverity, ::testing::Values(2, 3, 6, 7, 255));

TEST_F(ErrorManagerTest, QuietSeverityShowsNothing) {
  LoadRows({{902, 0, "Quiet", "never shown"}});
  EXPECT_EQ(errors_.Report(902), Outcome::Proceed);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ErrorManagerTest, RaiseOfAViewFailureInformsAndAnswersNotified) {
  // Set before Raise because Raise takes the runtime's error at the moment of the call: text and
  // code 47 both end up in the message. Report, in contrast, uses what was captured earlier.
  qor::SetError(47, "Invalid Record Declaration");
  EXPECT_EQ(errors_.Raise(40), Outcome::Notified);
  const auto box = OnlyBox();
  EXPECT_EQ(box.request.text,
            "Error: (Invalid Record Declaration (47)) attempting to open the current VIEW. Filter and Range Limits "
            "ignored.");
  EXPECT_EQ(box.request.caption, "View Open Error");
  EXPECT_EQ(box.request.icon, qor::icon::Hand);
  EXPECT_EQ(box.request.buttons, qor::button::Ok);
  EXPECT_EQ(box.request.defaultButton, qor::button::Ok);
}

TEST_F(ErrorManagerTest, RaiseOfCancelQuestionAnswersByTheButton) {
  // Scripted answers are used up in order, one for each box: the first Raise gets Yes and the
  // second gets No.
  backend_->answerMessageBox(qor::button::Yes);
  backend_->answerMessageBox(qor::button::No);
  EXPECT_EQ(errors_.Raise(8), Outcome::Proceed);
  EXPECT_EQ(errors_.Raise(8), Outcome::Declined);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.text, "Are you sure you want to cancel?");
  EXPECT_EQ(boxes[0].request.caption, "Changes will be lost!");
  EXPECT_EQ(boxes[0].request.buttons, 6);
  EXPECT_EQ(boxes[0].request.defaultButton, 2);
}

TEST_F(ErrorManagerTest, MissingFileEndsTheProgramAfterOk) {
  // The trailing blanks must be gone when the name is put into the message, which shows
  // "(Data.kvd)" with nothing before the closing bracket.
  errors_.SetFileName("Data.kvd   ");
  qor::SetError(2, "File Not Found");
  EXPECT_THROW(errors_.Raise(23), qor::Halted);
  EXPECT_EQ(OnlyBox().request.text,
            "File (Data.kvd) could not be opened.  Error: File Not Found (2).  Press OK to end this application");
  const auto halts = backend_->halts();
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].level, 1);
  EXPECT_EQ(halts[0].text, "File Access Error");
}

// Prompt differs from Raise in two ways: the caller chooses the buttons and the default, and the
// answer is the pressed button itself instead of an Outcome. It also leaves the captured error
// alone, which is why code 5 is still there after three calls.
TEST_F(ErrorManagerTest, PromptShowsTheCallersButtonsAndAnswersThePressedOne) {
  FailWith(5, "Access Denied");
  qor::SetError(33, "No Record");  // a later failure Prompt must not pick up
  for (int pressed : {qor::button::Yes, qor::button::No, qor::button::Cancel}) backend_->answerMessageBox(pressed);
  EXPECT_EQ(errors_.Prompt(35, 70, 64), qor::button::Yes);
  EXPECT_EQ(errors_.Prompt(35, 70, 64), qor::button::No);
  EXPECT_EQ(errors_.Prompt(35, 70, 64), qor::button::Cancel);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].request.text, "Do you want to save the changes to this record?");
  EXPECT_EQ(boxes[0].request.caption, "Save Record");
  EXPECT_EQ(boxes[0].request.icon, qor::icon::Exclamation);
  EXPECT_EQ(boxes[0].request.buttons, 70);
  EXPECT_EQ(boxes[0].request.defaultButton, 64);
  EXPECT_EQ(errors_.SAVEERRORCODE, 5);
  EXPECT_EQ(errors_.SAVEERROR.view(), "Access Denied");
}

// Between a failure and its report other runtime calls may fail too. The message must show error
// 5, captured first, and not 33, which is the runtime's error when Report is called.
TEST_F(ErrorManagerTest, ReportUsesTheStateCapturedAtTheFailure) {
  FailWith(5, "Access Denied");
  qor::SetError(33, "No Record");
  errors_.SetFileName("Data.kvd");
  errors_.Report(25);
  EXPECT_EQ(OnlyBox().request.text,
            "An error (Access Denied (5)) was experienced when making changes to the Data.kvd file.");
}

// Both rows with id 22 stay in the table, so the count grows by one, and Report shows the one
// loaded last.
TEST_F(ErrorManagerTest, LaterTableOverridesAnIdWithoutRemovingIt) {
  LoadRows({{22, 5, "Empty", "Nothing to show."}});
  errors_.Report(22);
  EXPECT_EQ(OnlyBox().request.text, "Nothing to show.");
  EXPECT_EQ(qor::RECORDSqueue(*errors_.ERRORS), kBuiltInRows + 1);
}

// Positions count from 1 and the start position is itself searched. Id 27 stands at position 1 and
// again at kBuiltInRows + 1, so starting one lower misses the later row and finds the first.
TEST_F(ErrorManagerTest, FindEarlierSearchesDownwardsFromTheStart) {
  LoadRows({{27, 5, "Again", "later 27"}});  // the position after the built-in rows
  EXPECT_TRUE(errors_.FindEarlier(27, kBuiltInRows));
  EXPECT_EQ(qor::POINTERqueue(*errors_.ERRORS), 1);
  EXPECT_TRUE(errors_.FindEarlier(27, kBuiltInRows + 1));
  EXPECT_EQ(errors_.Current().MESSAGE.view(), "later 27");

  // Makes a known row current, so that the next search can be seen to leave it in place.
  errors_.Select(22);
  EXPECT_FALSE(errors_.FindEarlier(22, 0));  // below 1: nothing fetched
  EXPECT_EQ(errors_.Current().ID, 22);
  // A failed search can therefore change the current row. A caller has to look at the answer
  // before it uses Current.
  EXPECT_FALSE(errors_.FindEarlier(777, kBuiltInRows + 1));  // not found: position 1 is left current
  EXPECT_EQ(qor::POINTERqueue(*errors_.ERRORS), 1);
  EXPECT_EQ(errors_.Current().ID, 27);
}

TEST_F(ErrorManagerTest, CapturedTextsLoseTrailingBlanksAndAreCut) {
  // Only trailing blanks are dropped: "  14  " keeps its two leading ones. The 300 letters are cut
  // to the 254 that the field holds.
  FailWith(90, "File System Error   ", "  14  ", std::string(300, 'd') + "  ");
  EXPECT_EQ(errors_.SAVEERRORCODE, 90);
  EXPECT_EQ(errors_.SAVEERROR.view(), "File System Error");
  EXPECT_EQ(errors_.SAVEFILEERRORCODE.view(), "  14");
  EXPECT_EQ(errors_.SAVEFILEERROR.view(), std::string(254, 'd'));

  errors_.SetFileName("Data.kvd    ");
  EXPECT_EQ(errors_.FILENAME.view(), "Data.kvd");
  // Severity 0 shows no box, so RaiseWith can be called just to look at the text it stores.
  LoadRows({{903, 0, "Quiet", ""}});
  // Text handed in by the caller keeps its blanks at both ends, unlike the captured texts, but has
  // the same limit of 254 characters.
  errors_.RaiseWith(903, "  as given  ");
  EXPECT_EQ(errors_.MESSAGETEXT.view(), "  as given  ");
  errors_.RaiseWith(903, std::string(400, 'x'));
  EXPECT_EQ(errors_.MESSAGETEXT.view(), std::string(254, 'x'));
}

TEST_F(ErrorManagerTest, TableCutShortLoadsOnlyItsWholeRows) {
  const std::vector<std::uint8_t> packed =
      PackErrorRows(std::vector<ErrorRow>{{950, 5, "One", "first row"}, {951, 5, "Two", "second row"}});
  // Cut inside every part of the second row: its id, its title, its message.
  for (std::size_t cut :
       {packed.size() - 1, packed.size() - 11, packed.size() - 12, packed.size() - 16, packed.size() - 18}) {
    // Each cut gets a new manager, since rows loaded for an earlier cut would otherwise be counted
    // and found again.
    ErrorManager errors;
    errors.Setup();
    const std::vector<std::uint8_t> shortTable(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
    errors.LoadTable(shortTable);
    // Exactly one row more than the built-in ones: the complete first row is kept although the
    // second breaks off.
    EXPECT_EQ(qor::RECORDSqueue(*errors.ERRORS), kBuiltInRows + 1) << cut;
    EXPECT_TRUE(errors.FindEarlier(950, kBuiltInRows + 1));
    EXPECT_FALSE(errors.FindEarlier(951, kBuiltInRows + 1));
    errors.Teardown();
  }
  ErrorManager errors;
  errors.Setup();
  errors.LoadTable(std::vector<std::uint8_t>{3});  // not even a row count
  EXPECT_EQ(qor::RECORDSqueue(*errors.ERRORS), kBuiltInRows);
  errors.Teardown();
}

// A program that presents severities its own way: Report goes through the handlers.
class CountingErrors : public ErrorManager {
 public:
  // HandleInform returns nothing, so the Notified that Report answers comes from Report itself.
  void HandleInform() override { ++informed; }
  Outcome HandleHalt() override {
    // Returns where the inherited presentation would end the program by an exception, so the test
    // can see that Report hands this outcome on.
    ++halted;
    return Outcome::Halt;
  }
  int informed = 0;
  int halted = 0;
};

TEST_F(ErrorManagerTest, ReportDispatchesThroughTheOverriddenHandlers) {
  CountingErrors errors;
  errors.Setup();
  EXPECT_EQ(errors.Report(40), Outcome::Notified);
  EXPECT_EQ(errors.Report(39), Outcome::Halt);  // Internal goes to HandleHalt
  EXPECT_EQ(errors.Report(23), Outcome::Halt);
  EXPECT_EQ(errors.informed, 1);
  EXPECT_EQ(errors.halted, 2);
  // The boxes belong to the replaced handlers; Report shows none of its own.
  EXPECT_TRUE(Boxes().empty());
  errors.Teardown();
}

}  // namespace
}  // namespace quillet
