// ProgramErrors: the program's error manager (AppErrors), the framework's ErrorManager
// with one addition for a person who starts the program where there is no data file.
//
// When a file cannot be opened because it does not exist (kAccessError, "File Access Error",
// with the runtime's code 2), the message names the full path that was looked for and
// says how to make a data file there:
//
//   File (/home/ann/Data.kvd) could not be opened.  Error: File Not Found (2).  To make
//   one, run "kvd create /home/ann/Data.kvd" (an empty file) or "kvd generate
//   /home/ann/Data.kvd 1000" (1,000 sample people).  Press OK to end this application
//
// (a name that a shell would split, a server's URI for one, stands in single quotes).
//
// Any other file that cannot be opened (kAccessError) is named by its full path too, and
// what is wrong with it is said in the person's words (WhyNotOpened):
//
//   File (/home/ann/people.txt) could not be opened.  Error: people.txt is not a
//   Quillet data file (26).  Press OK to end this application
//
// Every other message is the framework's, unchanged. Main thread only, like AppErrors.
#pragma once

#include <string>
#include <string_view>

#include "errors/error_manager.h"

namespace quillet {

class ProgramErrors : public ErrorManager {
 public:
  Outcome HandleHalt() override;
};

// What keeps the data file `name` from opening, in a person's words, from the runtime's
// `code` and the driver's code and message: a folder, a file that is no data file (empty,
// text, another program's database), or the reason an open was refused (the driver's
// message); empty when none of them applies (the runtime's own text then stands).
std::string WhyNotOpened(std::string_view name, int code, std::string_view driverCode, std::string_view driverMessage);

// The full path of a data file's name: a relative path made absolute against the working
// directory and normalised; a name that is not a path on this machine (a server's URI,
// "scheme://...") as it is.
std::string FullDataFilePath(std::string_view name);

// `name` as one word of a shell's command line: as it is when no character of it means
// something to a shell, else in single quotes (a server's URI holds '?' and '&').
std::string ShellWord(std::string_view name);

}  // namespace quillet
