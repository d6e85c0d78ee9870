// A data file's name as the missing-file message puts it into a kvd command line.
#include <gtest/gtest.h>

#include "app/program_errors.h"

namespace {

TEST(ShellWord, QuotesWhatAShellWouldSplitOrExpand) {
  struct Case {
    const char* name;
    const char* word;
  };
  const Case cases[] = {
      {"/home/ann/Data.kvd", "/home/ann/Data.kvd"},
      {"postgresql://ann@db.example:5432/people", "postgresql://ann@db.example:5432/people"},
      {"postgresql:///people?host=/run/postgresql&file=Data.kvd",
       "'postgresql:///people?host=/run/postgresql&file=Data.kvd'"},
      {"/home/ann/My Data.kvd", "'/home/ann/My Data.kvd'"},
      {"/home/ann/O'Brien.kvd", "'/home/ann/O'\\''Brien.kvd'"},
      {"/data/$HOME;rm", "'/data/$HOME;rm'"},
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(quillet::ShellWord(c.name), c.word) << c.name;
}

}  // namespace
