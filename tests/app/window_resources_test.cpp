// The field parts of the window resources, made from the field table: the list's column
// format and the update form's controls are the ones the window has always carried.
#include "resources/window_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::testing {
namespace {

// The list has to be the window's first control. Its format is compared as one string, so a
// changed width, heading, picture or order of the nine columns fails.
TEST(WindowResources, TheListShowsTheListedFieldsInItsColumnFormat) {
  const qor::ControlResource& list = BrowseWindowResource().controls.front();
  ASSERT_EQ(list.id, browse_window::List);
  EXPECT_EQ(list.format,
            "80L(2)|M~LName~@s20@80L(2)|M~FName~@s20@80L(2)|M~Address~@s20@80L(2)|M~City~@s20@"
            "80L(2)|M~State name with a very long header~@s20@80L(2)|M~Zip~@s20@80L(2)|M~Country~@s20@"
            "16L(2)|M~Sex~@s1@64R(2)|M~Date~C(0)@d02b@");
}

TEST(WindowResources, TheUpdateFormHasAnEntryAndALabelPerFieldThenItsButtons) {
  struct Row {
    const char* label;
    const char* picture;
  };
  const std::vector<Row> rows = {
      {"Last name:", "@s20"}, {"First name:", "@s20"}, {"Address:", "@s20"}, {"City:", "@s20"},  {"State:", "@s20"},
      {"Zip:", "@s20"},       {"Country:", "@s20"},    {"Sex:", "@s1"},      {"Date:", "@d02b"}, {"Entered:", "@d02b"},
  };
  EXPECT_EQ(update_window::FirstLabel, 11);
  EXPECT_EQ(update_window::Ok, 21);
  EXPECT_EQ(update_window::Cancel, 22);
  const std::vector<qor::ControlResource>& controls = UpdatePersonWindowResource().controls;
  // Ten fields give 10 * 2 + 2 = 22 controls. This must hold before the loop and the checks of
  // controls 20 and 21 index into the vector.
  ASSERT_EQ(controls.size(), rows.size() * 2 + 2);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    // Label and entry alternate, but their numbers run in separate ranges: field 0 has label 11
    // and entry 1 at places 0 and 1, field 9 has label 20 and entry 10 at places 18 and 19.
    const qor::ControlResource& label = controls[2 * n];
    const qor::ControlResource& entry = controls[2 * n + 1];
    EXPECT_EQ(label.id, 11 + static_cast<int>(n));
    EXPECT_EQ(label.text, rows[n].label);
    EXPECT_EQ(entry.id, 1 + static_cast<int>(n));
    EXPECT_EQ(entry.picture, rows[n].picture);
  }
  EXPECT_EQ(controls[20].id, 21);
  EXPECT_EQ(controls[20].text, "&OK");
  EXPECT_EQ(controls[21].id, 22);
  EXPECT_EQ(controls[21].text, "Cancel");
}

}  // namespace
}  // namespace quillet::testing
