// The command line of kvd: its parser (CLI11), `kvd --help` and `kvd SUBCOMMAND --help`,
// and the dispatch to the subcommand named, all made of the table of subcommand_table.h.
#pragma once

namespace kvd {

// Parses the command line, runs the subcommand and returns the exit code: kSuccess,
// kFailure (the subcommand failed; it said why) or kUsage (the command line is wrong;
// CLI11 said why). Help goes to standard output with kSuccess.
int RunCommandLine(int argc, char** argv);

}  // namespace kvd
