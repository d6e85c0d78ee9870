// Numbered properties of windows, controls and the runtime.
//
// A property is read with GetPropS (as text; numbers in decimal) and written with
// SetPropS (text), SetPropV (number) or SetPropF (a field the control edits). The
// control 0 is the window itself. `index` selects an element of an indexed property
// (a list column, an alert slot, a control number for 32011) and is ignored by the
// others. `target` is 0 for the thread's target window, kSystemTarget for the
// runtime's own properties, or a window's number (WindowId) for that window.
//
// A property number the runtime does not know, a control the window does not have, an
// index outside the property's range, or a target that does not exist: the read answers
// empty text (0 as a number) and the write sets nothing. Read-only properties ignore
// writes. Every call is thread-safe (one window's state is guarded as a whole).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"

namespace qor {

inline constexpr int kSystemTarget = -4;

namespace prop {
// The runtime (target kSystemTarget)
inline constexpr int TargetWindow = 31301;  // number of the thread's target window (read only)
inline constexpr int DeferMoves = 31933;    // count of moves being collected; 0 applies them

// Windows and controls
inline constexpr int Parent = 31239;        // the control's parent control (0: the window)
inline constexpr int Use = 31248;           // the field the control edits (SetPropF)
inline constexpr int Skip = 31257;          // flag: left alone by the window resizer
inline constexpr int FixedWidth = 31296;    // flag: moves keep the width
inline constexpr int WindowWidth = 31311;   // window: width
inline constexpr int WindowHeight = 31312;  // window: height
inline constexpr int Text = 31744;          // caption of the window, text of a control (an entry: the text it shows)
inline constexpr int Type = 31745;          // control type, ctl:: (read only)
inline constexpr int Width = 31748;         // width; for a text control the width of its text
inline constexpr int Height = 31749;        // height
inline constexpr int FontName = 31760;
inline constexpr int FontSize = 31761;
inline constexpr int FontColor = 31762;
inline constexpr int FontStyle = 31763;
inline constexpr int Picture = 31771;        // entry: the picture its field is shown and read through (entry_picture.h)
inline constexpr int MouseRow = 31776;       // list: the row under the mouse at the last click (0: below the rows)
inline constexpr int ClickedColumn = 31779;  // list: the column the last mouse click hit
inline constexpr int MouseColumn = 31781;    // list: the column under the mouse
inline constexpr int DefaultButton = 31838;  // button: is the default button
inline constexpr int Disabled = 31839;
inline constexpr int Drop = 31840;       // list: a drop-down list (the resizer treats it as an entry)
inline constexpr int Icon = 31848;       // button: icon name ("~" prefix: a named icon)
inline constexpr int Iconized = 31849;   // window
inline constexpr int Resizable = 31850;  // window: the person may resize it
inline constexpr int Maximized = 31855;  // window
inline constexpr int Transparent = 31880;
inline constexpr int VScroll = 31883;        // list: its vertical scroll bar is shown
inline constexpr int VisibleRows = 31886;    // list: rows that fit (read only)
inline constexpr int RowTop = 31888;         // list, index row: the row's top edge in the window (read only)
inline constexpr int Selection = 31887;      // list: selected row; tab sheet: selected tab (1-based)
inline constexpr int NoRefresh = 31898;      // window: flag that suspends the controller's refresh
inline constexpr int ThumbPosition = 31902;  // list: scroll thumb, 0..100
inline constexpr int ToolTip = 31904;
inline constexpr int Visible = 31911;   // shown, not hidden, on an open window (read only)
inline constexpr int MinWidth = 31917;  // window limits (0: none)
inline constexpr int MinHeight = 31918;
inline constexpr int MaxWidth = 31919;
inline constexpr int MaxHeight = 31920;
inline constexpr int ColumnEditor = 32005;  // list, index column: control laid over the selected row's cell;
                                            // setting one shows it there, replacing it hides the one before
inline constexpr int AlertKey = 32006;      // index slot 1..255: an alerted key code (0: none)
inline constexpr int NextControl = 32011;   // window, index c: the control after c (0: none)
inline constexpr int EmptyText = 32320;     // list: shown in place of the rows while it has none
// list: the column whose header shows the list's order with a sort indicator, 1-based,
// negative for an order from high to low; 0 none. While one is shown, a click on a
// column's header reports event::HeaderPressed (ClickedColumn names the column).
inline constexpr int SortColumn = 32321;

// List columns (index = column, 1-based)
inline constexpr int ColumnHeader = 32259;
inline constexpr int ColumnWidth = 32260;
inline constexpr int ColumnPicture = 32261;  // display picture, e.g. "@s20"
inline constexpr int ColumnExists = 32266;   // 1 when the column exists (read only)
// The data's four indent values: the column's indent in the slot of its alignment; read
// back, the slot opposite its alignment (both sides of a centred column) adds the list's
// cell margin (backend.h ListChrome), which keeps a cell's text off the column's edge.
inline constexpr int DataLeftIndent = 32273;
inline constexpr int DataRightIndent = 32275;
inline constexpr int DataCenterOffset = 32277;
inline constexpr int DataDecimalOffset = 32279;
inline constexpr int HeaderLeftIndent = 32281;  // the header's four indent values
inline constexpr int HeaderRightIndent = 32283;
inline constexpr int HeaderCenterOffset = 32285;
inline constexpr int HeaderDecimalOffset = 32287;
inline constexpr int ColumnTextColor = 32296;  // 0x00BBGGRR, system colours with bit 31; -1 default
}  // namespace prop

// Reads property `property` of `control` (0: the window). Empty for anything unknown.
std::string GetPropS(int property, ControlId control = 0, int index = 0, int target = 0);
// The same read as a number (0 when the text is not a number).
std::int64_t GetPropV(int property, ControlId control = 0, int index = 0, int target = 0);
// The field a control edits (property 31248); empty when none.
FieldRef GetPropF(int property, ControlId control = 0, int index = 0, int target = 0);

// Writes a property as text; numeric properties read the leading number of the text.
void SetPropS(int property, ControlId control, std::string_view value, int index = 0, int target = 0);
// Writes a property as a number; text properties take its decimal form.
void SetPropV(int property, ControlId control, std::int64_t value, int index = 0, int target = 0);
// Binds a control to the field it edits (property 31248); other properties ignore it.
// The field must outlive the binding (or be unbound with an empty FieldRef).
void SetPropF(int property, ControlId control, FieldRef field, int index = 0, int target = 0);

}  // namespace qor
