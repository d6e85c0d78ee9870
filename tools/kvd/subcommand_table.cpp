/*
 * Builds the table that ties each subcommand's name, help texts and options to the function that
 * runs it. When a subcommand is declared on a parser, MakeSubcommand creates one options value,
 * the listed builders bind the parser's options to its members, and the function it returns hands
 * that same value to the run function after parsing. The longer help texts are put together ahead
 * of the table, some with field names taken from Quillet's declarations.
 */
#include "tools/kvd/subcommand_table.h"

#include "tools/kvd/commands.h"
#include "tools/kvd/field_help.h"

namespace kvd {

namespace {

// What it says of values has to agree with FillRecord: a replaced character or a cut value is a
// note and the row stays good, while a wrong date is an error and makes the row one that
// --skip-bad leaves out. Fields that no column names stay blank because FillRecord clears the
// whole record before it fills any.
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

// Its line breaks are written by hand, unlike those of the footers that pass through Wrapped, so a
// change of wording has to move them too.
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

// The first paragraph has its line breaks written in; the second goes through Wrapped, as the
// field names put into it change its length with the declaration. The empty line between them is
// added outside Wrapped.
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

// What --sort and --no-sort take, and --search and --no-search.
constexpr const char* kOrderFields = "FIELD[,FIELD...]";
// Only a label in the help, as kOrderFields is: the value is not checked against it, and a list
// such as A,B reaches the run function as one string, not split at the comma.
constexpr const char* kSearchFields = "FIELD[,FIELD]";

}  // namespace

// Built at the first call and not at program start: kQueryHelp is initialized in another source
// file, and the order of such initialization between files is not fixed, so no static initializer
// may call this either. Positional arguments are filled in the order listed, so FILE has to stay
// before CSV and COUNT. Options is deduced from the run function alone; a member of another
// subcommand's options does not compile. For kvd generate people.dat 50 --seed 7, file gets
// people.dat, count 50 and seed 7 before RunGenerate is called.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> table{
      MakeSubcommand("create", "Make a new, empty data file.", "", RunCreate,
                     {DataFile(&CreateOptions::file, "to make"),
                      Flag("--force", &CreateOptions::force, "replace FILE when it exists")}),
      MakeSubcommand(
          "import", "Add the records of a CSV file (made when FILE is missing).", kImportFooter, RunImport,
          {DataFile(&ImportOptions::file, "to add to"), Argument("CSV", &ImportOptions::csv, "the CSV file to read"),
           Flag("--skip-bad", &ImportOptions::skipBad, "leave bad rows out and add the good ones"),
           Number("--max-messages", &ImportOptions::maxMessages, "row messages shown at most (0: all)")}),
      MakeSubcommand(
          "export", "Write every record, or those that match, in last-name order as CSV.",
          std::string(kExportFooter) + "\n\n" + kQueryHelp, RunExport,
          {DataFile(&ExportOptions::file, "to read"),
           OptionalArgument("CSV", &ExportOptions::csv, "the CSV file to write (standard output when not given)"),
           QueryOptionsOf(&ExportOptions::query)}),
      MakeSubcommand("count", "Print how many records there are, or how many match.", kQueryHelp, RunCount,
                     {DataFile(&CountOptions::file, "to read"), QueryOptionsOf(&CountOptions::query)}),
      MakeSubcommand("generate", "Add COUNT synthetic name-and-address records (made when FILE is missing).",
                     kGenerateFooter, RunGenerate,
                     {DataFile(&GenerateOptions::file, "to add to"),
                      Argument("COUNT", &GenerateOptions::count, "how many records"),
                      Number("--seed", &GenerateOptions::seed, "the seed of the random sequence")}),
      MakeSubcommand("info", "Describe a data file: its fields, keys, records and size.", "", RunInfo,
                     {DataFile(&InfoOptions::file)}),
      MakeSubcommand("check", "Check a data file's integrity, keys and declaration.", kCheckFooter, RunCheck,
                     {DataFile(&CheckOptions::file),
                      Flag("--repair", &CheckOptions::repair, "rebuild the keys when they are damaged")}),
      MakeSubcommand(
          "index", "Declare more orders of the records in a data file, or search indexes.", kIndexFooter, RunIndex,
          {DataFile(&IndexOptions::file, "(open nowhere meanwhile)"),
           Repeated("--sort", &IndexOptions::sort,
                    "declare an order by these fields (-FIELD: descending); again for another order", kOrderFields),
           Repeated("--no-sort", &IndexOptions::noSort, "drop the order by these fields; again for another order",
                    kOrderFields),
           Repeated("--search", &IndexOptions::search, "give FIELD[,FIELD...] a search index (text fields)",
                    kSearchFields),
           Repeated("--no-search", &IndexOptions::noSearch, "drop the search index of FIELD[,FIELD...]",
                    kSearchFields)}),
  };
  return table;
}

}  // namespace kvd
