/*
 * Holds the key help as constant data and turns chosen parts of it into the lines of a window's
 * help. Each row carries its own part, so rows are picked by that tag and not by their position.
 * The table, the list of parts and the headings are kept separately and must agree on which parts
 * there are. The texts are string literals in static arrays, so the spans and views handed out
 * stay valid for the whole run.
 */
#include "resources/key_help.h"

#include <array>

namespace quillet {

namespace {

// clang-format off
constexpr std::array kRows{
    KeyHelpRow{KeyPart::List, "Up, Down", "move the selection one row; the list reads on at its edges"},
    KeyHelpRow{KeyPart::List, "Page Up, Page Down", "move a page up or down"},
    KeyHelpRow{KeyPart::List, "Home, End, Ctrl+Home, Ctrl+End", "go to the first or the last record of the file"},
    KeyHelpRow{KeyPart::List, "a letter", "step through the last names that begin with it"},
    KeyHelpRow{KeyPart::List, "Left, Right", "scroll the columns sideways when they are wider than the list"},
    KeyHelpRow{KeyPart::List, "Ctrl+C", "copy the selected row to the clipboard, its cells separated by tabs"},
    KeyHelpRow{KeyPart::List, "Esc", "close the window, like Close"},
    KeyHelpRow{KeyPart::List, "F1", "show the keys and mouse actions of the window"},
    KeyHelpRow{KeyPart::List, "mouse wheel", "move as many rows per notch as the desktop says (3 by default)"},
    KeyHelpRow{KeyPart::List, "dragging the scroll thumb", "move through the file while the button is held"},
    KeyHelpRow{KeyPart::List, "double click on a column divider", "fit that column to its text"},
    KeyHelpRow{KeyPart::List, "right click", "the list's menu: Copy, and the buttons the options add"},
    KeyHelpRow{KeyPart::List, "dropping a .kvd file", "open that file in a new window of its own"},
    KeyHelpRow{KeyPart::Changing, "Insert", "add a record below the selected one"},
    KeyHelpRow{KeyPart::Changing, "Ctrl+Enter, double click", "change the selected record"},
    KeyHelpRow{KeyPart::Changing, "Delete", "delete the selected record, after asking"},
    KeyHelpRow{KeyPart::RowEditing, "Tab, Shift+Tab", "move to the next or the previous cell"},
    KeyHelpRow{KeyPart::RowEditing, "click on a cell", "move to that cell"},
    KeyHelpRow{KeyPart::RowEditing, "Enter, click on another row", "save the row"},
    KeyHelpRow{KeyPart::RowEditing, "Tab past the last column", "ask whether to save the row"},
    KeyHelpRow{KeyPart::RowEditing, "Esc", "leave the row as it was (an inserted row goes again)"},
    KeyHelpRow{KeyPart::Form, "Tab, Shift+Tab", "move to the next or the previous field"},
    KeyHelpRow{KeyPart::Form, "Enter, OK", "save the record"},
    KeyHelpRow{KeyPart::Form, "Esc, Cancel, the close box", "close the form; a changed record asks whether to save it"},
    KeyHelpRow{KeyPart::Form, "F1", "show the keys and mouse actions of the window"},
    KeyHelpRow{KeyPart::ExampleValues, "Tab, Shift+Tab", "move to the next or the previous entry"},
    KeyHelpRow{KeyPart::ExampleValues, "Enter, OK", "show only the records that match the values typed"},
    KeyHelpRow{KeyPart::ExampleValues, "Esc, Cancel, the close box", "close, keeping the values as they were"},
    KeyHelpRow{KeyPart::ExampleValues, "F1", "show the keys and mouse actions of the window"},
};
// A new KeyPart needs three additions: an entry here, a case in KeyPartHeading and its rows in
// kRows. A part left out here is missed by callers that walk KeyParts(), though KeyHelpFor still
// finds its rows, as it does not read this array.
constexpr std::array kParts{KeyPart::List, KeyPart::Changing, KeyPart::RowEditing, KeyPart::Form,
                            KeyPart::ExampleValues};
// clang-format on

}  // namespace

std::span<const KeyHelpRow> KeyHelpRows() { return kRows; }

std::span<const KeyPart> KeyParts() { return kParts; }

std::string_view KeyPartHeading(KeyPart part) {
  switch (part) {
    case KeyPart::List: return "The list";
    case KeyPart::Changing: return "Changing records (--edit)";
    case KeyPart::RowEditing: return "Editing a row in the list (--edit)";
    case KeyPart::Form: return "Update a Person (--edit=form)";
    case KeyPart::ExampleValues: return "Example values (--query)";
  }
  // Reached only with a value that is none of the enumerators above. The switch has no default, so
  // a compiler that warns of unhandled enumerators can point to a part added without a heading.
  return {};
}

// Scans the whole table once for each part asked for, so parts come out in the caller's order and
// the rows of a part in table order. {KeyPart::ExampleValues} gives a heading and four rows, five
// lines in all. An empty list gives no lines, and a part named twice appears twice.
std::vector<qor::HelpLine> KeyHelpFor(std::initializer_list<KeyPart> parts) {
  std::vector<qor::HelpLine> lines;
  for (const KeyPart part : parts) {
    lines.push_back({std::string(KeyPartHeading(part)), {}});
    for (const KeyHelpRow& row : kRows) {
      // The views are copied into strings, so the lines own their text.
      if (row.part == part) lines.push_back({std::string(row.keys), std::string(row.action)});
    }
  }
  return lines;
}

}  // namespace quillet
