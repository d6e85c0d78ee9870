// The browse window as the command line asks for it: the resource "Browse the Data File"
// with the buttons of the options given added to it.
//
// Without options the window is the resource as it stands. Each option that adds a
// capability adds its button; the buttons sit in a row along the window's bottom edge,
// from its left, at the height of "Autofit all" and "Close", in the order given, so that
// any combination of options fits without a resource of its own. The window is made wider
// by the row, so "Autofit all", "Close" and the status line keep the room they have in
// the plain window. The window resizer
// places them by its rules for buttons, like every other button of the window.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/core/field_types.h"
#include "platform/ui/window_resource.h"

namespace quillet {

// A button an option adds.
struct BrowseButton {
  qor::ControlId id = 0;
  std::string text;
};

// The buttons `options` ask for, in the order they appear.
std::vector<BrowseButton> BrowseButtonsFor(const ProgramOptions& options);

// The browse window's resource with `buttons` added.
qor::WindowResource BrowseWindowWith(const std::vector<BrowseButton>& buttons);

// The window's title: "Browse the Data File", followed by the data file's name (its last
// path component, or a server file's name) when the command line named one:
// "Browse the Data File \x97 people.kvd" (an em dash in Windows-1252).
std::string BrowseTitleFor(const ProgramOptions& options);

// The browse window as `options` ask for it: its buttons, its title and the help F1 shows
// (the list's keys, and with --edit those of changing records and of editing a row).
qor::WindowResource BrowseWindowFor(const ProgramOptions& options);

}  // namespace quillet
