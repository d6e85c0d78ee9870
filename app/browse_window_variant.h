// Which browse window the program opens: the plain "Browse the Data File" of the program
// with no arguments, or a variant with the buttons its options add (command_line.h).
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "resources/window_resources.h"

namespace quillet {

// The buttons `options` add to the browse window, in their order on its bottom row:
// Insert, Change and Delete when records may be edited.
std::vector<BrowseWindowButton> BrowseWindowButtons(const ProgramOptions& options);

// The name of the browse window's resource for `options`: kBrowseWindow when they add no
// button, else the variant with their buttons, registered on the first call.
std::string BrowseWindowResourceFor(const ProgramOptions& options);

}  // namespace quillet
