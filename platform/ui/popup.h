// Popup menus: the runtime's menu text and the context menu shown from it.
//
// The menu text is a sequence of items, each one introduced by a level marker:
//   "|"  an item on the same level as the previous one (the first item starts at level 1);
//   "{"  the previous item is the title of a submenu, and this item is its first entry;
//   "}"  back to the enclosing level (one level per "}").
// After the marker: "~" disabled, then "+" checked or "-" checkable but not checked, then
// optionally an icon part "[...]" ("[31848(~name)]" names an icon, "[]" none), then the
// caption. A caption of exactly "-" is a separator; "&" marks the access key.
// Example: "|[31848(~ins.ico)]&Insert|[]&Change|-|[]&Toolbox".
//
// Items that can be chosen are numbered 1, 2, ... in text order; separators and submenu
// titles are not numbered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct MenuEntry {
  std::string caption;  // without the markers; "&" kept for the access key
  std::string icon;     // icon name, empty when none
  bool separator = false;
  bool disabled = false;
  bool checkable = false;
  bool checked = false;
  int number = 0;                  // the answer POPUP gives when this entry is chosen; 0 for separators and titles
  std::vector<MenuEntry> submenu;  // non-empty: this entry is a submenu title
};

// Parses a menu text into its entries. Never fails: an unbalanced "}" stays on level 1,
// an unterminated icon part is taken as caption text, an empty item (two markers in a
// row, as in "}}") is no entry.
std::vector<MenuEntry> ParseMenuText(std::string_view text);

// Shows `menuText` as a context menu and answers the number of the chosen entry, 0 when
// the menu was dismissed (or the text has no entry that can be chosen). `x` and `y` in
// window units of the target window; 0 for either means "not given": the backend then
// uses the mouse position for that coordinate. Texts longer than 9999 characters are
// cut. Blocks the calling thread until answered.
int POPUP(std::string_view menuText, int x = 0, int y = 0);

}  // namespace qor
