// kvd: makes, fills, inspects and checks the keyed data file Data.kvd (see kvd --help).
#include "tools/kvd/cli.h"

int main(int argc, char** argv) { return kvd::RunCommandLine(argc, argv); }
