// The subcommands of kvd, each named once with its help, its options and the function that
// runs it (commands.h). The command line's parser, `kvd --help`, each `kvd NAME --help` and
// the dispatch (cli.cpp) are made of this table, so a subcommand that is not in it does not
// exist and one that is cannot be left out of any of them. What else a new subcommand
// needs: docs/architecture.md, "Where to add".
#pragma once

#include <vector>

#include "tools/kvd/subcommand.h"

namespace kvd {

// In the order `kvd --help` lists them.
const std::vector<Subcommand>& Subcommands();

}  // namespace kvd
