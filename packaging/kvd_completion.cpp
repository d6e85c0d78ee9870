// kvd_completion TEMPLATE OUTPUT: writes the bash completion TEMPLATE with its line kMarker
// replaced by kvd's subcommands, their options and arguments, read from the very command
// line kvd parses (tools/kvd/cli.h), and the names of the fields its options take, so
// that the completion offers what kvd takes. Run by the build.
#include <string>
#include <string_view>
#include <vector>

#include "app/data_file.h"
#include "packaging/fill_template.h"
#include "platform/storage/file_decl.h"
#include "tools/kvd/cli.h"
#include "tools/kvd/record_query.h"

namespace {

constexpr std::string_view kMarker = "# KVD-TABLE (the build puts kvd's subcommands, options and fields here)";

// The forms of a value, as the option's help names them, whose words the completion knows.
constexpr std::string_view kQueryForm = "FIELD=VALUE";  // --example and its kin
constexpr std::string_view kFieldsForm = "FIELD[";      // FIELD[,FIELD...], as --sort takes

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The long names of the options of `command` (--help first), as typed.
std::vector<std::string> LongNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// One subcommand's line of _kvd_subcommand: what the template's variables hold for it.
void WriteSubcommand(std::ostream& out, const CLI::App& command) {
  std::vector<std::string> valued, queries, fieldLists, arguments;
  for (const CLI::Option* option : command.get_options()) {
    if (!option->nonpositional()) {
      arguments.push_back(option->get_name());
      continue;
    }
    if (option->get_items_expected_max() == 0) continue;  // a flag
    const std::string form = option->get_type_name();
    for (const std::string& name : option->get_lnames()) {
      valued.push_back("--" + name);
      if (form == kQueryForm) queries.push_back("--" + name);
      else if (form.starts_with(kFieldsForm)) fieldLists.push_back("--" + name);
    }
  }
  out << "    " << command.get_name() << ") options=\"" << Words(LongNames(command)) << "\" valued=\"" << Words(valued)
      << "\" queries=\"" << Words(queries) << "\" field_lists=\"" << Words(fieldLists) << "\" arguments=\""
      << Words(arguments) << "\" ;;\n";
}

void WriteTable(std::ostream& out) {
  CLI::App app("", "kvd");
  const std::vector<kvd::DeclaredSubcommand> declared = kvd::DeclareCommandLine(app);
  std::vector<std::string> names;
  names.reserve(declared.size());
  for (const kvd::DeclaredSubcommand& subcommand : declared) names.push_back(subcommand.command->get_name());
  const qor::FileDecl declaration = quillet::DataFileDeclaration();
  std::vector<std::string> fields;
  fields.reserve(declaration.layout.fields().size());
  for (const auto& field : declaration.layout.fields()) fields.push_back(qor::ColumnNameOf(field.label));

  out << "_kvd_commands=\"" << Words(names) << "\"\n"
      << "_kvd_options=\"" << Words(LongNames(app)) << "\"\n"
      << "# The fields of " << kQueryForm << " and those of " << kFieldsForm << ",FIELD...].\n"
      << "_kvd_query_fields=\"" << Words(kvd::QueryFieldNames()) << "\"\n"
      << "_kvd_fields=\"" << Words(fields) << "\"\n\n"
      << "# _kvd_subcommand NAME: sets `options` to its options, `valued` to those that take a value,\n"
      << "# `queries` to those whose value is " << kQueryForm << ", `field_lists` to those whose value is\n"
      << "# " << kFieldsForm << ",FIELD...] and `arguments` to its arguments in order.\n"
      << "_kvd_subcommand() {\n"
      << "  case $1 in\n";
  for (const kvd::DeclaredSubcommand& subcommand : declared) WriteSubcommand(out, *subcommand.command);
  out << "  esac\n"
      << "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  return quillet::packaging::FillTemplate(argc, argv, "kvd_completion", kMarker, WriteTable);
}
