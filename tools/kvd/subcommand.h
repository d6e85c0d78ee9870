// Subcommand: one subcommand of kvd as its command line knows it, and the builders of its
// options. Each option is declared once, as a builder over a member of the subcommand's
// options (commands.h); the builders add it to the subcommand's CLI11 parser, so that its
// help line, its checks and where its value goes are said in one place. The table of the
// subcommands is subcommand_table.h.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tools/kvd/console.h"
#include "tools/kvd/record_query.h"

namespace kvd {

// Runs a subcommand on the values its command line gave; returns the exit code.
using SubcommandRun = std::function<int(Console& console)>;

struct Subcommand {
  std::string name;
  std::string help;    // its line in `kvd --help`
  std::string footer;  // what `kvd NAME --help` says after the options (empty: nothing)
  // Declares the options on `command`, bound to values of their own, and returns the run
  // of those values once the command line is parsed.
  std::function<SubcommandRun(CLI::App& command)> declare;
};

// Declares one option, or a group of them, of a subcommand whose values are an `Options`.
template <class Options>
using OptionDecl = std::function<void(CLI::App& command, Options& values)>;

// The check of every number kvd takes: digits only (no sign, no blanks), within 64 bits.
// CLI11 alone would take "-1" as 2^64-1 and wrap numbers that are too large.
const CLI::Validator& WholeNumber();

// A FIELD=VALUE (or FIELD[,FIELD...]) option that takes one value per occurrence and may
// be given again, its values kept in order.
CLI::Option* AddRepeated(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                         const std::string& help, const std::string& typeName);

// --example, --low and --high (record_query.h), each FIELD=VALUE.
void AddQueryOptions(CLI::App& command, QueryOptions& query);

// A positional argument that must be given; a number is a whole number.
template <class Options, class Value>
OptionDecl<Options> Argument(std::string name, Value Options::*member, std::string help) {
  return [=](CLI::App& command, Options& values) {
    CLI::Option* option = command.add_option(name, values.*member, help)->required();
    if constexpr (std::is_integral_v<Value>) option->check(WholeNumber());
  };
}

// FILE, the data file the subcommand works on: "the data file", then what for ("to read").
template <class Options>
OptionDecl<Options> DataFile(std::string Options::*member, const std::string& purpose = {}) {
  return Argument("FILE", member, purpose.empty() ? "the data file" : "the data file " + purpose);
}

// A positional argument that may be left out.
template <class Options>
OptionDecl<Options> OptionalArgument(std::string name, std::string Options::*member, std::string help) {
  return [=](CLI::App& command, Options& values) { command.add_option(name, values.*member, help); };
}

// An option without a value: true when given.
template <class Options>
OptionDecl<Options> Flag(std::string name, bool Options::*member, std::string help) {
  return [=](CLI::App& command, Options& values) { command.add_flag(name, values.*member, help); };
}

// An option with a whole number; the help shows the number taken when it is not given.
template <class Options, class Value>
OptionDecl<Options> Number(std::string name, Value Options::*member, std::string help) {
  static_assert(std::is_integral_v<Value>);
  return [=](CLI::App& command, Options& values) {
    command.add_option(name, values.*member, help)->check(WholeNumber())->capture_default_str();
  };
}

// AddRepeated's option.
template <class Options>
OptionDecl<Options> Repeated(std::string name, std::vector<std::string> Options::*member, std::string help,
                             std::string typeName) {
  return [=](CLI::App& command, Options& values) { AddRepeated(command, name, values.*member, help, typeName); };
}

// AddQueryOptions's options.
template <class Options>
OptionDecl<Options> QueryOptionsOf(QueryOptions Options::*member) {
  return [=](CLI::App& command, Options& values) { AddQueryOptions(command, values.*member); };
}

// The subcommand `name` with its options, in the order its help lists them, run by `run`.
template <class Options>
Subcommand MakeSubcommand(std::string name, std::string help, std::string footer, int (*run)(const Options&, Console&),
                          std::vector<OptionDecl<Options>> options) {
  return {std::move(name), std::move(help), std::move(footer), [run, options](CLI::App& command) -> SubcommandRun {
            auto values = std::make_shared<Options>();
            for (const OptionDecl<Options>& declare : options) declare(command, *values);
            return [run, values](Console& console) { return run(*values, console); };
          }};
}

}  // namespace kvd
