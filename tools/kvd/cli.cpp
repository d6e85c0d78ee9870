#include "tools/kvd/cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <iostream>

#include "tools/kvd/commands.h"
#include "tools/kvd/field_help.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/progress.h"

#ifndef QUILLET_VERSION
#define QUILLET_VERSION "unknown"
#endif

namespace kvd {

namespace {

const std::string kOverview =
    "kvd makes, fills, inspects and checks the keyed data file (Data.kvd) that Quillet browses.\n" +
    Wrapped(RecordSentence()) +
    "\n"
    "FILE is a path, or a file on a PostgreSQL server named by a connection URI with the\n"
    "parameter file (default Data.kvd): postgresql://user@host/people?file=Data.kvd, or over a\n"
    "local socket postgresql:///people?host=/run/postgresql&file=Data.kvd. Passwords come from\n"
    "PGPASSWORD or ~/.pgpass (or the URI); none is ever shown. A URI may name a primary and its\n"
    "standbys (host=A,B): writes go to the one that takes them; with read=standby, reads come\n"
    "from a standby when one answers.";

const std::string kImportFooter = Wrapped(
    "The CSV is UTF-8 (a byte-order mark is allowed) in the usual form (RFC 4180): values may be quoted, with "
    "doubled quotes, commas and line breaks inside quotes. The first row names the columns by field label, with "
    "or without the " +
    std::string(quillet::kDataPrefix) + ": prefix (" + ExampleField(0) + " or " + quillet::kDataFields[0].label +
    "), in any order; fields that no column names stay blank. Texts are stored in Windows-1252 and cut to their "
    "field, as Quillet would; each character replaced by '?' and each value cut is reported with its line and "
    "column. Dates are yyyy-mm-dd or mm/dd/yyyy, empty for no date; a date that is not a date makes its row "
    "bad. All rows are added in one transaction, or none when any row is bad; with --skip-bad the bad rows are "
    "reported and left out.");

constexpr const char* kExportFooter =
    "The CSV is UTF-8 with a header row of the field labels, every value quoted, dates as\n"
    "yyyy-mm-dd (empty for no date). Importing it into a new file gives back the same records.";

constexpr const char* kGenerateFooter =
    "Records are realistic people: surnames and first names with their real frequencies (also\n"
    "names with apostrophes, hyphens and accented letters), addresses, cities, regions, postcodes\n"
    "and countries, sexes, and dates. The same seed always gives the same records.";

constexpr const char* kCheckFooter =
    "Checks that FILE is a data file made for Quillet's declaration, runs SQLite's full\n"
    "integrity check (also every index entry against its record; on a server amcheck's check\n"
    "of every key index, when the database has the amcheck extension), and compares every\n"
    "record's key values with its fields, every stored value with its field and the search\n"
    "index with the records. Exit code 0 only when the file is sound. --repair rebuilds the\n"
    "keys (and the search index) when they are what is wrong.";

const std::string kIndexFooter =
    "--sort declares another order of the records, kept in the file beside the last-name key: its\n"
    "values and index are made at once and kept up to date by every add, change and delete, kvd\n"
    "info lists it, kvd check verifies it and --repair rebuilds it, and Quillet's window shows it\n"
    "as a tab of its own (\"By City\"). Texts are compared with case ignored, as the last name is;\n"
    "records that tie are in last-name order. Programs that do not know declared orders refuse\n"
    "the file afterwards rather than leave the order behind. --no-sort drops an order (with its\n"
    "values and index); drops come before declarations.\n\n" +
    Wrapped(
        "--search gives text fields a search index, which finds the records that hold a text anywhere in "
        "the field (a query such as " +
        ExampleField(quillet::kSearched) +
        "=*ann), at its start or as the whole field, without reading the others; it is kept with every "
        "change and costs room and some time when records are added. New files have one over " +
        FieldList(quillet::kSearched, " and ") + ". --no-search drops one. The search index as it is then is listed.");

// A whole number as people write it: digits only (no sign, no blanks), within 64 bits.
// CLI11 alone would take "-1" as 2^64-1 and wrap numbers that are too large.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
      std::uint64_t value = 0;
      const char* end = text.data() + text.size();
      auto [stop, error] = std::from_chars(text.data(), end, value);
      if (text.empty() || error == std::errc::result_out_of_range) {
        return "'" + text + "' is not a whole number from 0 to " + std::to_string(UINT64_MAX);
      }
      if (error != std::errc() || stop != end) return "'" + text + "' is not a whole number (digits only)";
      return {};
    },
    "UINT");

// --example, --low and --high, each taking one FIELD=VALUE per occurrence.
void AddQueryOptions(CLI::App& command, QueryOptions& query) {
  command.add_option("--example", query.examples, "an example value: FIELD=VALUE (again for other fields)")
      ->allow_extra_args(false)
      ->type_name("FIELD=VALUE");
  command.add_option("--low", query.lows, "a lower bound: FIELD=VALUE (again for other fields)")
      ->allow_extra_args(false)
      ->type_name("FIELD=VALUE");
  command.add_option("--high", query.highs, "an upper bound: FIELD=VALUE (again for other fields)")
      ->allow_extra_args(false)
      ->type_name("FIELD=VALUE");
}

// --search and --no-search of kvd index.
void AddSearchOptions(CLI::App& command, IndexOptions& index) {
  command.add_option("--search", index.search, "give FIELD[,FIELD...] a search index (text fields)")
      ->allow_extra_args(false)
      ->type_name("FIELD[,FIELD]");
  command.add_option("--no-search", index.noSearch, "drop the search index of FIELD[,FIELD...]")
      ->allow_extra_args(false)
      ->type_name("FIELD[,FIELD]");
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app(kOverview, "kvd");
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("kvd ") + QUILLET_VERSION, "print kvd's version and end");
  app.failure_message(CLI::FailureMessage::simple);

  CreateOptions create;
  CLI::App* createCommand = app.add_subcommand("create", "Make a new, empty data file.");
  createCommand->add_option("FILE", create.file, "the data file to make")->required();
  createCommand->add_flag("--force", create.force, "replace FILE when it exists");

  ImportOptions import;
  CLI::App* importCommand = app.add_subcommand("import", "Add the records of a CSV file (made when FILE is missing).");
  importCommand->add_option("FILE", import.file, "the data file to add to")->required();
  importCommand->add_option("CSV", import.csv, "the CSV file to read")->required();
  importCommand->add_flag("--skip-bad", import.skipBad, "leave bad rows out and add the good ones");
  importCommand->add_option("--max-messages", import.maxMessages, "row messages shown at most (0: all)")
      ->check(kWholeNumber)
      ->capture_default_str();
  importCommand->footer(kImportFooter);

  ExportOptions exportOptions;
  CLI::App* exportCommand =
      app.add_subcommand("export", "Write every record, or those that match, in last-name order as CSV.");
  exportCommand->add_option("FILE", exportOptions.file, "the data file to read")->required();
  exportCommand->add_option("CSV", exportOptions.csv, "the CSV file to write (standard output when not given)");
  AddQueryOptions(*exportCommand, exportOptions.query);
  exportCommand->footer(std::string(kExportFooter) + "\n\n" + kQueryHelp);

  CountOptions count;
  CLI::App* countCommand = app.add_subcommand("count", "Print how many records there are, or how many match.");
  countCommand->add_option("FILE", count.file, "the data file to read")->required();
  AddQueryOptions(*countCommand, count.query);
  countCommand->footer(kQueryHelp);

  GenerateOptions generate;
  CLI::App* generateCommand =
      app.add_subcommand("generate", "Add COUNT synthetic name-and-address records (made when FILE is missing).");
  generateCommand->add_option("FILE", generate.file, "the data file to add to")->required();
  generateCommand->add_option("COUNT", generate.count, "how many records")->required()->check(kWholeNumber);
  generateCommand->add_option("--seed", generate.seed, "the seed of the random sequence")
      ->check(kWholeNumber)
      ->capture_default_str();
  generateCommand->footer(kGenerateFooter);

  InfoOptions info;
  CLI::App* infoCommand = app.add_subcommand("info", "Describe a data file: its fields, keys, records and size.");
  infoCommand->add_option("FILE", info.file, "the data file")->required();

  CheckOptions check;
  CLI::App* checkCommand = app.add_subcommand("check", "Check a data file's integrity, keys and declaration.");
  checkCommand->add_option("FILE", check.file, "the data file")->required();
  checkCommand->add_flag("--repair", check.repair, "rebuild the keys when they are damaged");
  checkCommand->footer(kCheckFooter);

  IndexOptions index;
  CLI::App* indexCommand =
      app.add_subcommand("index", "Declare more orders of the records in a data file, or search indexes.");
  indexCommand->add_option("FILE", index.file, "the data file (open nowhere meanwhile)")->required();
  indexCommand
      ->add_option("--sort", index.sort,
                   "declare an order by these fields (-FIELD: descending); again for another order")
      ->allow_extra_args(false)
      ->type_name("FIELD[,FIELD...]");
  indexCommand->add_option("--no-sort", index.noSort, "drop the order by these fields; again for another order")
      ->allow_extra_args(false)
      ->type_name("FIELD[,FIELD...]");
  AddSearchOptions(*indexCommand, index);
  indexCommand->footer(kIndexFooter);

  // A first word that is no option and names no subcommand is named back, instead of
  // CLI11's "A subcommand is required".
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    const auto named = app.get_subcommands([&word](const CLI::App* command) { return command->get_name() == word; });
    if (named.empty()) {
      std::cerr << "kvd: no subcommand '" << word << "'; see kvd --help\n";
      return kUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kSuccess : kUsage;
  }

  CatchInterrupts();
  Console console{std::cout, std::cerr, stdout, IsTerminal(stderr) ? stderr : nullptr};
  if (createCommand->parsed()) return RunCreate(create, console);
  if (importCommand->parsed()) return RunImport(import, console);
  if (exportCommand->parsed()) return RunExport(exportOptions, console);
  if (countCommand->parsed()) return RunCount(count, console);
  if (generateCommand->parsed()) return RunGenerate(generate, console);
  if (infoCommand->parsed()) return RunInfo(info, console);
  if (indexCommand->parsed()) return RunIndex(index, console);
  return RunCheck(check, console);
}

}  // namespace kvd
