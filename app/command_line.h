// The quillet program's command line: `quillet [OPTIONS] [FILE]`.
//
// With no arguments the program is the plain browse window over Data.kvd in the working
// directory. Every option adds to that window without taking anything away; the options
// are read once, before the runtime starts, and are kept in ProgramOptions for the parts
// of the program that look at them.
//
//   FILE        the data file to browse: a path, or a file on a PostgreSQL server named
//               by a URI (postgresql://user@host/people?file=Data.kvd); default: Data.kvd
//               in the working directory
//   --help      prints the usage and ends with exit code 0
//   --version   prints the program's name and version and ends with exit code 0
//   --edit      the window gets Insert, Change and Delete buttons; records are edited in
//               the list itself (also --edit=list)
//   --edit=form the same buttons open an update form for one person
//   --query     adds a "Query" button (also on the list's popup menu) that opens the
//               "Example values" window; the list then shows only the records that match
//               the values typed there
//   --choose    without FILE, when the working directory has no Data.kvd: a file chooser
//               asks for the data file (it starts in the folder used last and offers the
//               files opened recently); Cancel ends the program with exit code 0. What the
//               desktop's menu entry runs.
//   --reset-layout  forgets the window's size, position and column widths kept from
//               earlier runs: the window opens as it was designed
//
// Qt's standard options (-style, -platform, -reverse, ...) are taken out by main() before
// this command line is read (platform/qt/qt_backend_factory.h); --help names them.
//
// A command line that cannot be read (an unknown option, a second FILE) prints one line
// naming the fault, and a hint to --help, on the error stream and ends with exit code 2.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillet {

// How the browse window lets records be changed.
enum class EditMode : std::uint8_t {
  None,     // it only shows them (the program with no arguments)
  InPlace,  // Insert, Change and Delete edit in the list itself
  Form,     // Insert, Change and Delete open the update form
};

// What the command line asked for. Default-constructed, it is the program with no
// arguments.
struct ProgramOptions {
  std::string dataFile;  // empty: the declaration's own name, Data.kvd in the working directory
  EditMode edit = EditMode::None;
  bool query = false;        // the browse window has a Query button
  bool resetLayout = false;  // forget the window's layout kept from earlier runs
  bool choose = false;       // ask for the data file when none is given or found
};

// The arguments that open another data file in a window like this run's (a file dropped on
// the window): the options that shape the window (--edit, --query), without FILE.
std::vector<std::string> WindowArguments(const ProgramOptions& options);

// The result of reading a command line: either run the program with `options`, or end at
// once with `exitCode` (after --help, --version or a command line that cannot be read).
struct CommandLine {
  bool run = true;
  int exitCode = 0;
  ProgramOptions options;
};

// The exit code of a command line that cannot be read.
inline constexpr int kUsageExitCode = 2;

// Reads argv (argv[0] is the program's name). Usage and version go to `out`, faults to
// `err`. Never throws for anything a person may type.
CommandLine ReadCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The options of this run: those ReadCommandLine answered once UseProgramOptions took them;
// the program with no arguments before. Main thread only.
const ProgramOptions& CurrentProgramOptions();
// Makes `options` the options of this run and applies those that concern the data
// dictionary (the data file's name). Call before the program starts.
void UseProgramOptions(const ProgramOptions& options);

}  // namespace quillet
