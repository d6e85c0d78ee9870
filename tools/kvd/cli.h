// The command line of kvd: its parser (CLI11), `kvd --help` and `kvd SUBCOMMAND --help`,
// and the dispatch to the subcommand named, all made of the table of subcommand_table.h.
// The build reads the same parser for the bash completion (packaging/kvd_completion.cpp).
#pragma once

#include <CLI/CLI.hpp>
#include <vector>

#include "tools/kvd/subcommand.h"

namespace kvd {

// A subcommand as declared on the command line: its parser and the run of its values.
struct DeclaredSubcommand {
  CLI::App* command;
  SubcommandRun run;
};

// Declares kvd's options (--version; CLI11 adds --help) and every subcommand of the table
// with its options on `app`; answers the subcommands in the table's order.
std::vector<DeclaredSubcommand> DeclareCommandLine(CLI::App& app);

// Parses the command line, runs the subcommand and returns the exit code: kSuccess,
// kFailure (the subcommand failed; it said why) or kUsage (the command line is wrong;
// CLI11 said why). Help goes to standard output with kSuccess.
int RunCommandLine(int argc, char** argv);

}  // namespace kvd
