// kvd's help names the data file's fields from the field table.
#include "tools/kvd/field_help.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldHelp, NamesTheFieldsAsTheHelpAlwaysHas) {
  // The expected texts are spelled out in full, so renaming, adding or reordering fields in the
  // table fails here until the help is looked at again.
  EXPECT_EQ(kvd::RecordSentence(),
            "Records have ten fields: LNAME, FNAME, ADD1, CITYFROM, STATEFROM, ZIPFROM, COUNTRYFROM (texts of 20 "
            "characters), SEX (1 character), LA_DATE and ENTERED_DATE (dates).");
  EXPECT_EQ(kvd::FieldList(quillet::kQueryable, " or "),
            "LNAME, FNAME, ADD1, CITYFROM, STATEFROM, ZIPFROM, COUNTRYFROM or SEX");
  EXPECT_EQ(kvd::FieldList(quillet::kSearched, " and "), "LNAME and FNAME");
  EXPECT_EQ(kvd::ExampleField(quillet::kSearched), "LNAME");
}

TEST(FieldHelp, WrapsEachParagraphAtBlanks) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* wrapped;
  };
  // The width counts as allowed: "one two" fills 7 exactly. Existing line breaks stay, and a word
  // longer than the width is kept whole on its own line.
  const Case cases[] = {
      {"one two three", 7, "one two\nthree"},
      {"one two\nthree four", 9, "one two\nthree\nfour"},
      {"unbreakable word", 5, "unbreakable\nword"},
      {"short", 80, "short"},
  };
  for (const Case& c : cases) EXPECT_EQ(kvd::Wrapped(c.text, c.width), c.wrapped) << c.text;
}

}  // namespace
