/*
 * Turns the program's arguments into a CommandLine value and holds the options of the run in one
 * shared object. ReadCommandLine only fills its result and writes to the two streams it is given.
 * Nothing is kept until UseProgramOptions copies the options and names the data file, after which
 * CurrentProgramOptions shows them. WindowArguments goes the other way, from options back to
 * arguments.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "app/data_file.h"

#ifndef QUILLET_VERSION
#define QUILLET_VERSION "unknown"
#endif

namespace quillet {

namespace {

constexpr const char* kDescription =
    "Quillet browses a keyed data file of names and addresses, sorted by last name, a page at\n"
    "a time, in the window \"Browse the Data File\". kvd makes and keeps such a file.";

ProgramOptions& StoredOptions() {
  // Constructed with the defaults on the first call, so a reader that comes before
  // UseProgramOptions sees EditMode::None and no file name.
  static ProgramOptions options;
  return options;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine result;
  CLI::App app(kDescription, "quillet");
  app.failure_message(CLI::FailureMessage::simple);
  app.add_option("FILE", result.options.dataFile,
                 "the data file to browse: a path, or a file on a PostgreSQL server named by a "
                 "URI such as postgresql://user@host/people?file=Data.kvd (default: Data.kvd in the "
                 "working directory); several hosts (host=A,B) with read=standby browse from a standby");
  bool version = false;
  app.add_flag("--version", version, "print the program's version and end");
  // A flag with an optional value: --edit alone means "list", --edit=form the form.
  std::string edit;
  // Only a value joined by "=" belongs to the flag: with "--edit form", edit becomes "list" and
  // "form" is taken as FILE.
  app.add_flag("--edit{list}", edit,
               "add Insert, Change and Delete buttons: edit records in the list (--edit or --edit=list) or in an "
               "update form (--edit=form)")
      ->check(CLI::IsMember({"list", "form"}))
      ->option_text("[=list|form]");
  app.add_flag("--query", result.options.query,
               "add a Query button: find records by example values, bounds and wildcards");
  app.add_flag("--choose", result.options.choose,
               "without FILE, when the working directory has no Data.kvd: choose the data file in a file "
               "chooser (Cancel ends with exit code 0)");
  app.add_flag("--reset-layout", result.options.resetLayout,
               "forget the window's size, position and column widths kept from earlier runs");

  app.footer(
      "Qt's standard options are accepted too: -style NAME, -stylesheet FILE, -platform NAME, -reverse and the "
      "others every Qt program takes.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return {false, 0, {}};
  } catch (const CLI::ParseError& error) {
    err << "quillet: " << error.what() << "\nRun with --help for more information.\n";
    return {false, kUsageExitCode, {}};
  }
  // Tested only after a successful parse, so --version beside an unknown option still ends with
  // exit code 2.
  if (version) {
    out << "quillet " << QUILLET_VERSION << "\n";
    return {false, 0, {}};
  }
  // An empty text means --edit was not given and leaves EditMode::None. The check above lets only
  // "list" and "form" through, so what is not "form" is "list".
  if (!edit.empty()) result.options.edit = edit == "form" ? EditMode::Form : EditMode::InPlace;
  return result;
}

std::vector<std::string> WindowArguments(const ProgramOptions& options) {
  std::vector<std::string> arguments;
  // Reads back as the same mode: a bare --edit parses as "list", which gives InPlace again.
  if (options.edit == EditMode::InPlace) arguments.emplace_back("--edit");
  if (options.edit == EditMode::Form) arguments.emplace_back("--edit=form");
  if (options.query) arguments.emplace_back("--query");
  return arguments;
}

const ProgramOptions& CurrentProgramOptions() { return StoredOptions(); }

void UseProgramOptions(const ProgramOptions& options) {
  StoredOptions() = options;
  // An empty name leaves the declaration's current name in place, so a later call without a file
  // does not undo an earlier one.
  if (!options.dataFile.empty()) DataFile().setName(options.dataFile);
}

}  // namespace quillet
