// What a backend reports of the person's input, in the runtime's terms.
//
// Each call queues the input on the thread that owns `window` and wakes that thread; the
// runtime applies its effect on the window's state (the selected row, a column's width,
// the window's size, ...) and turns it into runtime events when the thread takes it from
// its queue, so state is only ever changed on the window's own thread. Every call is
// thread-safe, cheap and never blocks; input for a window that does not exist, is not
// shown, or a control that it does not have, is dropped.
//
// How input becomes events (FIELD = the control; events and key codes as events.h event::
// and key::):
//   Key on a list: an alerted code (property 32006) gives AlertKey; else Up/Down
//     ScrollUp/ScrollDown, PgUp/PgDn PageUp/PageDown, Home/End ScrollTop/ScrollBottom
//     (Ctrl+Home/Ctrl+End too, as desktop lists take them); else a key with a printable
//     character (no Ctrl, no Alt) gives AlertKey with that character (KEYCHAR); other
//     keys give nothing.
//   Key on another control or the window: an alerted code gives AlertKey; else nothing.
//   Mouse on a list row: an alerted mouse code gives AlertKey; else a left click
//     (key::MouseLeft) or double click (key::MouseDouble) selects the row (row > 0) and
//     gives NewSelection. Properties 31776 (row), 31781 and 31779 (column) are set first
//     in every case.
//   Wheel on a list: ScrollUp per row up, ScrollDown per row down. Thumb dragged: 31902
//     then ScrollDrag.
//   Column divider dragged: 32260 of the column and 31779, then ColumnResize.
//   Divider double-clicked: 31779, then ColumnResize, then key code key::MouseDouble
//     (AlertKey when it is alerted).
//   Button pressed: Accepted with ACCEPTED = the button. Entry accepted (Enter): Accepted.
//   An entry whose text the person changed gives the text to its field (as UPDATE does,
//   controls.h) when the person leaves it: Enter, the focus moved on, the close box.
//   When the text does not read, the Rejected event comes instead (the reason shown
//   once): Enter then gives no Accepted and the focus stays on the entry (a close still
//   follows).
//   Tab chosen: 31887 of the sheet, then NewSelection for the sheet.
//   Close box: CloseWindow for the window. Size changed: 31311/31312, then Sized (only
//   when the size differs from the runtime's). Focus moved by the person: Selected for
//   the control.
//   Window activated / deactivated: GainFocus / LoseFocus.
#pragma once

#include <string_view>

#include "platform/core/field_types.h"
#include "platform/ui/geometry.h"

namespace qor::input {

// A key with its runtime code (virtual-key code + 256 Shift + 512 Ctrl + 1024 Alt) and
// its Windows-1252 character (0 when it has none), on `control` (0: the focused control).
void Key(WindowId window, ControlId control, int keyCode, int keyChar = 0);
// A mouse code (1 click, 5 double click, 130 right button released) on a list at
// `row` (1-based; 0 below the last row) and `column` (1-based; 0 none).
void ListMouse(WindowId window, ControlId list, int row, int column, int mouseCode);
// The wheel turned by `rows` rows (positive: up; at most 64 are taken at once). A backend
// turns a notch into as many rows as the desktop's wheel setting says.
void Wheel(WindowId window, ControlId list, int rows);
// The scroll thumb dragged to `position` (0..100); reported as often as it moves while it
// is dragged. A drag position still waiting last in the window's queue, for the same
// list, is replaced by the new one instead of queued after it: a list that takes longer
// to follow than the mouse takes to move goes to the newest place, never through every
// place the thumb passed.
void ThumbDragged(WindowId window, ControlId list, int position);
// A column's divider dragged to give the column `width` window units.
void DividerDragged(WindowId window, ControlId list, int column, int width);
// The header of `column` (1-based) clicked, not its divider: the HeaderPressed event while the list shows
// a sort indicator (prop::SortColumn), nothing otherwise.
void HeaderClicked(WindowId window, ControlId list, int column);
// A column's right divider double-clicked.
void DividerDoubleClicked(WindowId window, ControlId list, int column);
// A button pressed (mouse, Space, Enter on the default button, access key).
void ButtonPressed(WindowId window, ControlId button);
// The person changed an entry's text (Windows-1252); sets its text, no event.
void TextEdited(WindowId window, ControlId entry, std::string_view text);
// The backend refused what the person typed or pasted into an entry (a character the
// runtime's texts cannot hold, more characters than the entry takes): the entry's text
// stays as it was, and the person is shown `message` (Windows-1252) with event::Rejected.
void TextRefused(WindowId window, ControlId entry, std::string_view message);
// An entry accepted with Enter: the Accepted event for it.
void EntryAccepted(WindowId window, ControlId entry);
// Tab `tab` (1-based) of `sheet` chosen.
void TabChosen(WindowId window, ControlId sheet, int tab);
// The window's close box (or its system menu's Close, Alt+F4).
void CloseBox(WindowId window);
// The person resized the window's client area to `width` x `height` window units.
void Resized(WindowId window, int width, int height);
// The person moved the window to (x, y) on the screen (no event).
void Moved(WindowId window, int x, int y);
// The focus moved to `control` by the person (Tab, a click).
void FocusMoved(WindowId window, ControlId control);
// The window became the active one (true) or stopped being it (false).
void Activated(WindowId window, bool active);

}  // namespace qor::input
