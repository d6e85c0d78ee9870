// The program's command line: what each way of starting quillet asks for.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/data_file.h"

namespace quillet {
namespace {

// Feeds argument lists to ReadCommandLine as main would receive them and checks the parsed
// options, the exit code and the texts written to the two streams. A table of cases drives the
// parameterised test, with Start building the argument vector and collecting all the results in
// one value. Two further tests cover what happens to the options afterwards: UseProgramOptions
// passing the file name on to the shared DataFile, and WindowArguments turning options back into
// arguments that parse to the same window.
struct Started {
  CommandLine commandLine;
  std::string out, err;
};

Started Start(std::vector<const char*> arguments) {
  // The program's name goes in front because argv[0] is not an option. The vector is taken by
  // value, so the case's own list stays as it was.
  arguments.insert(arguments.begin(), "quillet");
  std::ostringstream out, err;
  // Only the first member is filled here; the texts are copied out of the streams once the parser
  // has written to them.
  Started started{ReadCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err)};
  started.out = out.str();
  started.err = err.str();
  return started;
}

struct Case {
  const char* name;
  std::vector<const char*> arguments;
  bool run;
  // 0 when the program runs and also for help and version, 2 when the arguments are refused.
  int exitCode;
  const char* dataFile;            // when run
  const char* outHas;              // a text the usage or version output holds ("" for none)
  const char* errHas;              // a text the error output holds ("" for none)
  // The members from here on have defaults, so a row spells them out only as far as the last one
  // it needs.
  EditMode edit = EditMode::None;  // when run: how records are changed
  bool query = false;              // when run: the window has its Query button
  bool resetLayout = false;        // when run: the remembered layout is forgotten
};

// Several rows fix how words are told apart: in "--edit form.kvd" the second word is the data file
// and editing stays in the list, since a way of editing is given only with "=", as in
// "--edit=form". Options may stand before or after the file.
const Case kCases[] = {
    {"NoArguments", {}, true, 0, "", "", ""},
    {"AFile", {"people.kvd"}, true, 0, "people.kvd", "", ""},
    {"APathWithBlanks", {"my data/Data.kvd"}, true, 0, "my data/Data.kvd", "", ""},
    {"ResetLayout", {"--reset-layout"}, true, 0, "", "", "", EditMode::None, false, true},
    {"AFileQueryAndResetLayout",
     {"people.kvd", "--reset-layout", "--query"},
     true,
     0,
     "people.kvd",
     "",
     "",
     EditMode::None,
     true,
     true},
    {"Help", {"--help"}, false, 0, "", "FILE", ""},
    {"HelpNamesResetLayout", {"--help"}, false, 0, "", "--reset-layout", ""},
    {"HelpSaysAFileMayBeOnAServer", {"--help"}, false, 0, "", "postgresql://", ""},
    {"HelpNamesEditing", {"--help"}, false, 0, "", "--edit", ""},
    {"Version", {"--version"}, false, 0, "", "quillet ", ""},
    {"UnknownOption", {"--frobnicate"}, false, 2, "", "", "--frobnicate"},
    {"TwoFiles", {"a.kvd", "b.kvd"}, false, 2, "", "", "b.kvd"},
    {"EditInTheList", {"--edit"}, true, 0, "", "", "", EditMode::InPlace},
    {"EditInTheListNamed", {"--edit=list"}, true, 0, "", "", "", EditMode::InPlace},
    {"EditInAForm", {"--edit=form"}, true, 0, "", "", "", EditMode::Form},
    {"EditAndAFile", {"--edit", "form.kvd"}, true, 0, "form.kvd", "", "", EditMode::InPlace},
    {"AFileAndEditInAForm", {"people.kvd", "--edit=form"}, true, 0, "people.kvd", "", "", EditMode::Form},
    {"EditInSomethingElse", {"--edit=table"}, false, 2, "", "", "table"},
    {"Query", {"--query"}, true, 0, "", "", "", EditMode::None, true},
    {"QueryAndAFile", {"people.kvd", "--query"}, true, 0, "people.kvd", "", "", EditMode::None, true},
    {"HelpNamesQuery", {"--help"}, false, 0, "", "--query", ""},
    {"HelpNamesChoose", {"--help"}, false, 0, "", "--choose", ""},
    {"EditAndQuery", {"--edit", "--query"}, true, 0, "", "", "", EditMode::InPlace, true},
    {"QueryAndEditInAForm",
     {"--query", "--edit=form", "people.kvd"},
     true,
     0,
     "people.kvd",
     "",
     "",
     EditMode::Form,
     true},
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, AnswersWhatTheWayOfStartingAsks) {
  const Case& c = GetParam();
  const Started started = Start(c.arguments);
  EXPECT_EQ(started.commandLine.run, c.run);
  EXPECT_EQ(started.commandLine.exitCode, c.exitCode);
  // The options are compared only when the program is to run; a run must also have printed
  // nothing.
  if (c.run) {
    EXPECT_EQ(started.commandLine.options.dataFile, c.dataFile);
    EXPECT_EQ(started.commandLine.options.edit, c.edit);
    EXPECT_EQ(started.commandLine.options.query, c.query);
    EXPECT_EQ(started.commandLine.options.resetLayout, c.resetLayout);
    EXPECT_TRUE(started.out.empty() && started.err.empty());
  }
  // An empty expected text is found at position 0 of any string, so rows with "" pass here without
  // asking anything of the output.
  EXPECT_NE(started.out.find(c.outHas), std::string::npos) << started.out;
  EXPECT_NE(started.err.find(c.errHas), std::string::npos) << started.err;
  if (c.exitCode != 0) {
    EXPECT_NE(started.err.find("--help"), std::string::npos) << "a fault points to --help";
  }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, CommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(ProgramOptionsTest, AFileOnTheCommandLineIsTheDataFileTheProgramOpens) {
  // The data file object is shared by the whole process, so its name is kept here and put back
  // before the test ends.
  const std::string declared = DataFile().name();
  UseProgramOptions(ProgramOptions{"elsewhere/people.kvd"});
  EXPECT_EQ(DataFile().name(), "elsewhere/people.kvd");
  EXPECT_EQ(CurrentProgramOptions().dataFile, "elsewhere/people.kvd");
  // The name is restored before the default options are applied: they carry no file, so the check
  // that follows shows that applying them leaves the name alone.
  DataFile().setName(declared);
  UseProgramOptions(ProgramOptions{});
  EXPECT_EQ(DataFile().name(), declared) << "no FILE keeps the declaration's name";
}

// A file dropped on the window opens in a window like this one: the arguments read back
// give the same window, whatever else this run was given.
TEST(ProgramOptionsTest, WindowArgumentsGiveTheSameWindowAgain) {
  for (const EditMode edit : {EditMode::None, EditMode::InPlace, EditMode::Form}) {
    for (const bool query : {false, true}) {
      // The file, resetLayout and choose are set so that the test can see them left out. If
      // "here.kvd" came back as an argument, it would make a second file beside "dropped.kvd", and
      // two files are refused.
      const ProgramOptions options{
          .dataFile = "here.kvd", .edit = edit, .query = query, .resetLayout = true, .choose = true};
      std::vector<std::string> arguments = WindowArguments(options);
      arguments.insert(arguments.begin(), "quillet");
      arguments.emplace_back("dropped.kvd");
      // The pointers are taken only after the last string is added, because growing the vector
      // could move the strings and leave earlier pointers dangling.
      std::vector<const char*> argv;
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      std::ostringstream out, err;
      const CommandLine again = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
      ASSERT_TRUE(again.run) << err.str();
      EXPECT_EQ(again.options.edit, edit);
      EXPECT_EQ(again.options.query, query);
      EXPECT_EQ(again.options.dataFile, "dropped.kvd");
      EXPECT_FALSE(again.options.resetLayout || again.options.choose);
    }
  }
}

}  // namespace
}  // namespace quillet
