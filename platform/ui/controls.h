// Controls of the thread's target window (windows.h, SETTARGET).
//
// A control number that the window does not have is ignored by every call (and answers
// 0 or an empty rectangle); so is a call without a target window. None of these calls
// fails otherwise.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/field_types.h"
#include "platform/ui/geometry.h"

namespace qor {

// Focuses `control` and queues the Selected event for it. SELECT(0) runs the
// completion pass: every entry's text is read into its field (as UPDATE does); when all
// of them read, the Completed event is queued for the window; else the Rejected event for the first entry
// refused (with its message, see UPDATE), which gets the focus, and no Completed event.
void SELECT(ControlId control = 0);
// Redraws `control` (0: every control): an entry or text control bound to a field
// (property 31248) first takes the field's value as its text, an entry through its
// picture (entry_picture.h); list rows are re-read from the bound queue. An entry the
// person typed into keeps the typed text until its field takes it (UPDATE, leaving the
// entry) or its text property is set: a redraw never throws away what was typed. The
// result is presented before the thread next waits.
void DISPLAY(ControlId control = 0);
// Copies `control`'s text (0: every control) into the field it edits (property 31248),
// an entry's through its picture. An entry whose text does not read keeps its field's
// value: ERRCODE() is then err::EntryRefused (else 0), and the Rejected event is queued
// for the entry, whose taking shows the person why in a message box (once per text
// typed).
void UPDATE(ControlId control = 0);
// Enable, disable, hide, show `control`; with `last` the controls from `control` to
// `last`.
void ENABLE(ControlId control, ControlId last = 0);
void DISABLE(ControlId control, ControlId last = 0);
void HIDE(ControlId control, ControlId last = 0);
void UNHIDE(ControlId control, ControlId last = 0);
// The selected row of a list (1-based), 0 when none or not a list.
int CHOICE(ControlId list);

// Creates a control of `type` (controls.h ctl::) and answers its number: `control` when
// it is not 0 and free, else the lowest free number from 1. It starts hidden, with
// kDefaultSize width and height, at (0, 0), on `parent` (0: the window). `before` is
// accepted for the runtime's signature and not used (-1). Answers 0 without a target
// window or for a type outside 1..127.
ControlId CREATE(ControlId control, int type, ControlId parent = 0, int before = -1);
// Removes the control; its number becomes free. A missing control is ignored.
void DESTROY(ControlId control);

// The control's rectangle (0: the window's own, its position on the screen). A missing
// control gives all zeros.
void GETPOSITION(ControlId control, std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height);
Rect GetPosition(ControlId control);
// Moves and sizes the control (0: the window); kUnchanged (0x80000000) leaves a value
// as it is. Sizing the window queues the Sized event when its size changed.
void SETPOSITION(ControlId control, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// Gives the control (0: the window) a font; an empty typeface, a size of 0 or a
// style of 0, and a colour of -1 leave those parts as they are.
void SETFONT(ControlId control, std::string_view typeface, std::int32_t size, std::int32_t color = -1,
             std::int32_t style = 0);
// The runtime's cursor ids.
namespace cursor {
inline constexpr std::string_view Busy{"\xFF\x01\x03\x7F", 4};  // the hourglass
}  // namespace cursor

// The mouse cursor for every window of the process: a 4-byte cursor id (cursor::Busy
// and the like), empty for the default arrow.
void SETCURSOR(std::string_view cursor = {});
// Sounds the runtime's beep (frequency and duration are hints).
void BEEP(std::int32_t frequency = 0, std::int32_t duration = 0);

}  // namespace qor
