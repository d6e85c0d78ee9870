// The subcommands of kvd, each named once with its help, its options and the function that
// runs it (commands.h). The command line's parser, `kvd --help`, each `kvd NAME --help` and
// the dispatch (cli.cpp) are made of this table, so a subcommand that is not in it does not
// exist and one that is cannot be left out of any of them.
//
// Adding a subcommand: its options and Run function in commands.h, the function in a file
// of its own (cmd_NAME.cpp), its line in the table; then the README, kvd(1) and the bash
// completion (packaging/).
#pragma once

#include <vector>

#include "tools/kvd/subcommand.h"

namespace kvd {

// In the order `kvd --help` lists them.
const std::vector<Subcommand>& Subcommands();

}  // namespace kvd
