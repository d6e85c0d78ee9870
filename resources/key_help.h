// The keys and mouse actions of the program's windows: one table, from which both the
// help window that F1 opens and the keys section of the quillet(1) manual page are made,
// so that the two always say the same.
//
// Each row belongs to one part of a window (the list, changing records, editing a row in
// the list, the update form, "Example values"); a window shows the parts it has. Texts are
// plain ASCII (they are Windows-1252 for the windows and roff text for the manual page).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/window_resource.h"

namespace quillet {

enum class KeyPart : std::uint8_t {
  List,           // browsing the list of "Browse the Data File"
  Changing,       // the browse window with --edit (either mode): adding, changing, deleting
  RowEditing,     // --edit (in the list): a row being edited
  Form,           // the update form "Update a Person" (--edit=form)
  ExampleValues,  // the window "Example values" (--query)
};

struct KeyHelpRow {
  KeyPart part;
  std::string_view keys;    // the keys or the mouse action, as a person names them
  std::string_view action;  // what it does
};

// Every row, part by part, in the order they are shown.
std::span<const KeyHelpRow> KeyHelpRows();
// Every part, in the order of the table.
std::span<const KeyPart> KeyParts();
// The heading of a part ("The list", "Update a Person", ...).
std::string_view KeyPartHeading(KeyPart part);
// The help of a window with `parts`: each part's heading (a line without action) and
// then its rows.
std::vector<qor::HelpLine> KeyHelpFor(std::initializer_list<KeyPart> parts);

}  // namespace quillet
