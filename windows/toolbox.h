// The toolbox of a popup menu: a small window with one button per toolbox item, run by a
// runtime thread of its own (the operations are PopupMenu's, in toolbox.cpp; see
// popup_menu.h). This header holds what the toolbox window is built from and how one
// button shows its item.
#pragma once

#include <string_view>

#include "platform/core/field_types.h"
#include "windows/popup_item.h"
#include "windows/popup_translator.h"

namespace quillet {

// The window resource of the toolbox and the label its window gets.
inline constexpr std::string_view kToolboxResource = "QZPOPUP";
inline constexpr std::string_view kToolboxLabel = "P10$W";

// Gives button `button` of the calling thread's target window the look of `item`
// (already synchronised with the owner's button): an item with an icon shows the icon
// ("~" and its name) with TEXT as tool tip, another item shows TEXT as its caption;
// the button is disabled exactly when the item is (DISABLED kItemDisabled). Captions go
// through `translator` when one is set.
void ApplyToolboxButton(qor::ControlId button, const PopupItem& item, TextTranslator* translator);

}  // namespace quillet
