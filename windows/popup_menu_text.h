// The pure parts of a popup menu: item names, caption markers, the runtime's menu text
// and its numbering of the items that can be chosen. No runtime state is touched here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "windows/popup_item.h"
#include "windows/popup_translator.h"

namespace quillet {

// The base of an item name made from `text`: "Separator" for "-", else the text without
// trailing blanks keeping only A-Z, a-z, 0-9 and "_" ("&Insert" gives "Insert"; a text
// without any such character gives the empty base).
std::string ItemNameBase(std::string_view text);

// Strips the leading markers of a caption: each "~" sets DISABLED to kItemDisabled, "+"
// sets CHECK to kChecked, "-" sets CHECK to kUnchecked, until the first other character.
// A separator ("-" alone) is left whole. Answers what remains.
std::string_view TakeCaptionMarkers(std::string_view text, PopupItem& item);

// True when item `index` is the title of a submenu: the next item is deeper.
bool IsSubmenuTitle(const std::vector<PopupItem>& items, std::size_t index);

// The runtime's menu text (popup.h) for `items`, which are already synchronised with
// their buttons, in order. Each item gives its level marker ("|" same level, "{" one
// level deeper, one "}" per level it climbs back), "~" when disabled, "+" or "-" for its
// check mark, the icon part "[31848(~name)]" or "[]" when any item of the menu has an
// icon, and its caption passed through `translator` (when set); an item that would give
// nothing after its marker gets a blank caption, so that the runtime counts it. A
// separator gives its level marker and "-" only. Captions are not escaped: one that
// contains "|", "{" or "}" or starts with a marker character changes the text's meaning.
std::string BuildMenuText(const std::vector<PopupItem>& items, TextTranslator* translator);

// The name of the item the runtime's popup answer `choice` stands for: items are counted
// in order, separators and submenu titles skipped. Empty for 0 or a number beyond the
// items that can be chosen.
std::string ChoosableItemName(const std::vector<PopupItem>& items, int choice);

// The caption of an item as shown: TEXT through `translator` when one is set.
std::string ShownCaption(const PopupItem& item, TextTranslator* translator);

}  // namespace quillet
