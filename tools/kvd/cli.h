// The command line of kvd: its subcommands and options (CLI11), `kvd --help` and
// `kvd SUBCOMMAND --help`, and the dispatch to the subcommands of commands.h.
#pragma once

namespace kvd {

// Parses the command line, runs the subcommand and returns the exit code: kSuccess,
// kFailure (the subcommand failed; it said why) or kUsage (the command line is wrong;
// CLI11 said why). Help goes to standard output with kSuccess.
int RunCommandLine(int argc, char** argv);

}  // namespace kvd
