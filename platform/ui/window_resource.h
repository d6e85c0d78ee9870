// Window resources: the declared form of a window, from which pwopen builds one.
//
// A resource names the window's title, font, size and controls; each control has its
// number, type, rectangle, text and, for a list, its column format string. Extra
// properties (numbered, as SetPropS would set them) can be given per control. Programs
// declare their resources in code and register them by name at start; pwopen finds them
// by name.
//
// The registry is thread-safe. A registered resource must outlive every lookup (static
// objects do).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/field_types.h"
#include "platform/ui/geometry.h"

namespace qor {

// The control types the runtime presents.
namespace ctl {
inline constexpr int Text = 2;   // a text display (also used to measure text)
inline constexpr int Entry = 8;  // a one-line text entry
inline constexpr int Button = 9;
inline constexpr int List = 14;   // a list box over a queue, with a column format
inline constexpr int Sheet = 37;  // a tab sheet, parent of its tabs
inline constexpr int Tab = 38;    // one tab of a sheet, parent of the controls on it
}  // namespace ctl

// A width or height of kDefaultSize in a resource or CREATE makes the control take its
// default size for its text (see properties.h, Width and Height).
inline constexpr std::int32_t kDefaultSize = -1;

struct ControlResource {
  ControlId id = 0;        // 1..; the resource's controls need not be contiguous
  int type = 0;            // ctl::
  Rect rect;               // relative to the window; ignored for tabs (they fill their sheet)
  std::string text;        // caption, button text, tab text; for an entry its initial text
  ControlId parent = 0;    // the sheet of a tab, the tab of a control placed on it; 0 the window
  FontSpec font;           // empty: the window's font
  std::string format;      // list: the column format string
  std::string status;      // list: its status text (shown while it has the focus)
  bool vscroll = false;    // list: has a vertical scroll bar (the runtime's, 0..100)
  bool isDefault = false;  // button: the default button
  bool hidden = false;     // starts hidden
  bool disabled = false;   // starts disabled
  std::vector<std::pair<int, std::string>> properties;  // further properties, applied last
  std::string picture;                                  // entry: the picture its field is shown and read through
};

// One line of a window's help (what F1 shows): keys or a mouse action and what they do.
// A line without an action is a heading over the lines that follow it.
struct HelpLine {
  std::string keys;
  std::string action;
  friend bool operator==(const HelpLine&, const HelpLine&) = default;
};

struct WindowResource {
  std::string name;  // e.g. "Quillet$QUILL001"
  std::string title;
  FontSpec font;  // the window's font; its dialog units are the window units
  Rect rect;      // x and y of kUnchanged: the default position (centred)
  bool resizable = false;
  bool systemMenu = true;  // has a close box
  std::vector<ControlResource> controls;
  std::vector<HelpLine> help;  // empty: F1 shows nothing
};

// Adds `resource` under its name; a later registration of the same name replaces the
// earlier one. Thread-safe.
void RegisterWindowResource(const WindowResource& resource);
// The resource registered under `name` (exact, case-sensitive), nullptr when none.
// Thread-safe.
const WindowResource* FindWindowResource(std::string_view name);

}  // namespace qor
