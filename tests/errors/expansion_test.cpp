// Filling the tokens of a message from the state of the failure.
#include <ostream>
#include <string>

#include "error_manager_fixture.h"

namespace quillet {
namespace {

// An id with no row in the built-in table, so a probe row has no earlier entry unless a test loads
// one; the "%Previous" tests rely on that.
constexpr std::uint16_t kProbe = 900;

// Filled by position, so the order of the fields matters to every case below; whatever a case
// leaves out stays 0 or empty, which is how the unset values are tested.
struct Context {
  int code = 0;
  std::string_view runtimeText;
  std::string_view driverCode;
  std::string_view driverMessage;
  std::string_view file;
  std::string_view message;
  std::string_view field;
};

struct ExpansionCase {
  const char* name;
  std::string_view message;
  Context context;
  std::string_view expected;
  // Found by GoogleTest through argument-dependent lookup; a failing case is then printed by its
  // name instead of as raw bytes.
  friend void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << c.name; }
};

// Each case runs on a fresh fixture, so file name, field and message text cannot leak from one
// case into the next.
class Expansion : public ErrorManagerTest, public ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(Expansion, FillsTokens) {
  const ExpansionCase& c = GetParam();
  LoadRows({{kProbe, 5, "Probe", c.message}});
  // The runtime's state must be set before CaptureState, which takes it over into the manager; the
  // file, message and field are given to the manager directly.
  qor::SetError(c.context.code, c.context.runtimeText, c.context.driverCode, c.context.driverMessage);
  errors_.CaptureState();
  errors_.SetFileName(c.context.file);
  Store(errors_.MESSAGETEXT, c.context.message);
  Store(errors_.FIELDNAME, c.context.field);
  errors_.Select(kProbe);
  EXPECT_EQ(errors_.ExpandText(), c.expected);
}

// Has driver values beside code 5, yet %ErrorText gives "Access Denied (5)"; the case with code 90
// gives the driver's "database disk image is malformed (11)". Driver values alone therefore do not
// switch the text.
const Context kFull{5, "Access Denied", "1555", "disk I/O", "Data.kvd", "M", "F"};

// Tokens share prefixes, so order matters: with %File filled first, "%FileErrorCode" would become
// "Data.kvdErrorCode". A filled-in value is not searched again for its own token, or "x%Filey"
// would grow without end, but a token handled later is still found in it: %File gives "%Message",
// which then gives "m".
INSTANTIATE_TEST_SUITE_P(
    Tokens, Expansion,
    ::testing::Values(ExpansionCase{"EveryTokenLongestFirst",
                                    "%FileErrorCode|%FileError|%File|%ErrorCode|%ErrorText|%Error|%Message|%Field",
                                    kFull, "1555|disk I/O|Data.kvd|5|Access Denied (5)|Access Denied|M|F"},
                      ExpansionCase{"EveryOccurrence", "%File, %File and %Error%Error", kFull,
                                    "Data.kvd, Data.kvd and Access DeniedAccess Denied"},
                      ExpansionCase{"DriverReportedFailureShowsTheDriversTextAndCode",
                                    "Error: (%ErrorText) creating %File.",
                                    {90, "File System Error", "11", "database disk image is malformed", "Data.kvd"},
                                    "Error: (database disk image is malformed (11)) creating Data.kvd."},
                      ExpansionCase{"RuntimeFailureShowsTheRuntimesTextAndCode",
                                    "Error: (%ErrorText) creating %File.",
                                    {2, "File Not Found", "", "", "Data.kvd"},
                                    "Error: (File Not Found (2)) creating Data.kvd."},
                      ExpansionCase{"UnknownAndMiscasedTokensStay", "%Unknown %file %FILE %Fiel %Messag 100% %", kFull,
                                    "%Unknown %file %FILE %Fiel %Messag 100% %"},
                      ExpansionCase{"ValueHoldingItsOwnTokenIsInsertedOnce",
                                    "%File and %File",
                                    {0, "", "", "", "x%Filey"},
                                    "x%Filey and x%Filey"},
                      ExpansionCase{
                          "ValueHoldingALaterTokenIsExpandedByIt", "[%File]", {0, "", "", "", "%Message", "m"}, "[m]"},
                      ExpansionCase{"UnsetFieldShowsNothing",
                                    "The value of %Field must be lower than %Message.",
                                    {0, "", "", "", "", "10"},
                                    "The value of  must be lower than 10."},
                      ExpansionCase{"NoErrorShowsCodeZero", "(%ErrorText)", {}, "( (0))"}),
    [](const ::testing::TestParamInfo<ExpansionCase>& param) { return std::string(param.param.name); });

// Seven tokens give 7 x 254 = 1778 characters and eight give 2032, so the cut falls inside the
// eighth value, not between two tokens.
TEST_F(ErrorManagerTest, ExpansionIsCutAt1999Characters) {
  LoadRows({{kProbe, 5, "Probe", "%Message%Message%Message%Message%Message%Message%Message%Message%Message"}});
  Store(errors_.MESSAGETEXT, std::string(300, 'm'));
  errors_.Select(kProbe);
  EXPECT_EQ(errors_.ExpandText(), std::string(1999, 'm'));  // 9 x 254 would be 2286
}

// Raise takes no text of its own and does not clear what RaiseWith stored, so both boxes name
// UpdateCustomer; the first expansion, before any text is stored, leaves two spaces.
TEST_F(ErrorManagerTest, MessageOfTheLastRaiseWithStaysForLaterRaises) {
  errors_.Select(24);
  EXPECT_EQ(errors_.ExpandText(), "The Procedure  has not been defined.");
  errors_.RaiseWith(24, "UpdateCustomer");
  errors_.Raise(24);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) EXPECT_EQ(box.request.text, "The Procedure UpdateCustomer has not been defined.");
}

TEST_F(ErrorManagerTest, PreviousBringsInTheOverriddenMessageUnexpanded) {
  // Reuses the id of a built-in row, so that row becomes the earlier entry.
  LoadRows({{40, 5, "View Problem", "%Previous Please tell the support desk."}});
  // Gives %ErrorText a value to show, so its staying literal in the box proves that the inserted
  // message is not expanded.
  FailWith(33, "No Record");
  EXPECT_EQ(errors_.Raise(40), Outcome::Notified);
  const auto box = OnlyBox();
  EXPECT_EQ(box.request.caption, "View Problem");
  EXPECT_EQ(box.request.text,
            "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored. "
            "Please tell the support desk.");
}

TEST_F(ErrorManagerTest, PreviousDisappearsWithoutAnEarlierEntry) {
  LoadRows({{kProbe, 5, "Probe", "[%Previous] and [%Previous]"}});
  errors_.Select(kProbe);
  EXPECT_EQ(errors_.ExpandText(), "[] and []");
}

// Three rows share one id and Select takes the one loaded last, C; its %Previous reaches B, and
// A's "first" never appears.
TEST_F(ErrorManagerTest, PreviousTakesOnlyTheNearestEarlierEntryAndKeepsTheCurrentOne) {
  LoadRows({{kProbe, 5, "A", "first"}});
  LoadRows({{kProbe, 5, "B", "second %Previous"}});
  LoadRows({{kProbe, 5, "C", "third %Previous"}});
  errors_.Select(kProbe);
  // The earlier message's own "%Previous" is inserted as stored, not followed further.
  EXPECT_EQ(errors_.ExpandText(), "third second %Previous");
  // Looking up the earlier entry moves through the same queue, so the position must be back on C
  // afterwards: the third row after the built-in 40, at 43.
  EXPECT_EQ(errors_.Current().TITLE.view(), "C");
  EXPECT_EQ(qor::POINTERqueue(*errors_.ERRORS), kBuiltInRows + 3);
}

}  // namespace
}  // namespace quillet
