// PopupItem: one item of a popup menu, and how a mirroring item reads its button.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/field_types.h"
#include "platform/core/record_layout.h"
#include "platform/core/text.h"

namespace quillet {

// The record of a popup menu's item queue, in declared order.
struct PopupItem {
  std::int16_t CONTROLID = 0;  // the control mirrored, or the one the event is posted to
  std::uint16_t DEPTH = 0;     // nesting level, 1 = top; an item followed by a deeper one is a submenu title
  std::uint16_t EVENT = 0;     // event posted to CONTROLID when chosen; 0 none
  std::uint8_t MIMICMODE = 0;  // kPlainItem or kMirrorsButton
  std::uint8_t DISABLED = 0;   // kFollowButton, kItemDisabled or kItemEnabled
  std::uint8_t CHECK = 0;      // kNoCheck, kChecked or kUnchecked
  std::uint8_t ONTOOLBOX = 0;  // the item gets a button on the toolbox
  qor::CStr<256> ICON;         // icon name; empty: none (a mirroring item then takes its button's)
  qor::CStr<1025> NAME;        // unique within the menu; compared exactly, trailing blanks aside
  qor::CStr<1025> TEXT;        // caption; "-" alone is a separator
};

// MIMICMODE
inline constexpr std::uint8_t kPlainItem = 0;      // plain item, or one that posts EVENT
inline constexpr std::uint8_t kMirrorsButton = 1;  // takes caption, icon and state from button CONTROLID

// DISABLED
inline constexpr std::uint8_t kFollowButton = 0;  // enabled; a mirroring item follows its button
inline constexpr std::uint8_t kItemDisabled = 1;
inline constexpr std::uint8_t kItemEnabled = 2;  // enabled, as read from the button

// CHECK
inline constexpr std::uint8_t kNoCheck = 0;
inline constexpr std::uint8_t kChecked = 1;
inline constexpr std::uint8_t kUnchecked = 2;  // checkable, not checked

// The separator's caption.
inline constexpr std::string_view kSeparatorText = "-";

// The field layout of PopupItem, for its queue.
const qor::RecordLayout& PopupItemLayout();

// Stores `value` into one of the item's texts, cut to its capacity.
template <std::size_t N>
void StoreText(qor::CStr<N>& field, std::string_view value) {
  qor::StoreCString(field.bytes, N, value);
}

bool IsSeparator(const PopupItem& item);

// Brings a working copy of a mirroring item up to date with its button, control
// CONTROLID of window `target` (0: the calling thread's target window): the button's
// caption replaces a TEXT that is empty or starts with "!", a remaining "!" is dropped,
// DISABLED kFollowButton becomes the button's state, an empty ICON takes the button's
// icon. Plain items are left as they are. Reads the button every time it is called;
// nothing is cached and nothing is written back. Thread-safe (property reads only).
void SyncWithControl(PopupItem& item, int target);

}  // namespace quillet
