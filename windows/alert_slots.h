// The alert slots (the index of prop::AlertKey, 1 to 255 per control) that the framework
// and the program arm, one name each. A slot holds one alerted key of one control, so two
// keys armed on the same control must never share a slot: keeping all of them here shows
// which are taken. The browse list takes the top of its list box's range, the program
// the slots below.
#pragma once

namespace quillet::alert_slot {

// On a window (control 0): its Esc, which the browse window, the update form and the
// query's window answer, and the browse window's key that reads the data file again.
inline constexpr int Esc = 1;
inline constexpr int Reread = 2;

// On an edit in place's entry (CellEditor): its keys take the slots from this one up,
// one each, in the order of the editor's table.
inline constexpr int FirstCellEditorKey = 1;

// On an entry with a history (WindowController): the key that recalls the last value.
inline constexpr int History = 255;

// On a browse list's list box, the keys the browse list answers itself (ArmListKeys).
inline constexpr int ListInsert = 255;
inline constexpr int ListDelete = 254;
inline constexpr int ListChange = 253;
inline constexpr int ListDoubleClick = 252;
inline constexpr int ListRightClick = 249;

// On the browse window's list box, the program's own keys: copy, the two keys that open
// the popup menu, and the font zoom's keys (main keys and keypad).
inline constexpr int ListCopy = 248;
inline constexpr int ListMenuKey = 247;
inline constexpr int ListShiftF10 = 246;
inline constexpr int ListZoomIn = 245;
inline constexpr int ListZoomInShifted = 244;
inline constexpr int ListZoomInKeypad = 243;
inline constexpr int ListZoomOut = 242;
inline constexpr int ListZoomOutKeypad = 241;
inline constexpr int ListZoomReset = 240;
inline constexpr int ListZoomResetKeypad = 239;

}  // namespace quillet::alert_slot
