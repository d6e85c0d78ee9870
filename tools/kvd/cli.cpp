/*
 * Turns the subcommand table into a CLI11 parser and runs the one subcommand the user named.
 * DeclareCommandLine() pairs each subcommand's parser with the run that its declare() returned;
 * RunCommandLine() parses, then looks for the pair whose parser was used. The output streams reach
 * that run through a Console, and its return value becomes the exit code.
 */
#include "tools/kvd/cli.h"

#include <iostream>
#include <string>

#include "tools/kvd/field_help.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/progress.h"
#include "tools/kvd/subcommand_table.h"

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

}  // namespace

// The command pointers in the result belong to `app`, so the result must not be used once `app` is
// gone.
std::vector<DeclaredSubcommand> DeclareCommandLine(CLI::App& app) {
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("kvd ") + QUILLET_VERSION, "print kvd's version and end");
  std::vector<DeclaredSubcommand> declared;
  for (const Subcommand& subcommand : Subcommands()) {
    CLI::App* command = app.add_subcommand(subcommand.name, subcommand.help);
    command->footer(subcommand.footer);
    declared.push_back({command, subcommand.declare(*command)});
  }
  return declared;
}

int RunCommandLine(int argc, char** argv) {
  CLI::App app(kOverview, "kvd");
  app.failure_message(CLI::FailureMessage::simple);
  const std::vector<DeclaredSubcommand> declared = DeclareCommandLine(app);

  // A first word that is no option and names no subcommand is named back, instead of
  // CLI11's "A subcommand is required".
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    // Given a filter, CLI11 searches all declared subcommands rather than the parsed ones, so this
    // works before parse().
    const auto named = app.get_subcommands([&word](const CLI::App* command) { return command->get_name() == word; });
    if (named.empty()) {
      std::cerr << "kvd: no subcommand '" << word << "'; see kvd --help\n";
      return kUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version too: exit() prints their text and gives 0, while any
    // other code is folded into kUsage.
    const int code = app.exit(error);
    return code == 0 ? kSuccess : kUsage;
  }

  CatchInterrupts();
  // The last member is null when standard error is no terminal; the subcommands then draw no
  // progress bar.
  Console console{std::cout, std::cerr, stdout, IsTerminal(stderr) ? stderr : nullptr};
  for (const DeclaredSubcommand& subcommand : declared) {
    if (subcommand.command->parsed()) return subcommand.run(console);
  }
  return kUsage;  // not reached: parse() refuses a command line without a subcommand
}

}  // namespace kvd
