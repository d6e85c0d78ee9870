// The desktop around the program's windows: its clipboard, its screens, settings kept
// for the person between runs of the program, and files dropped on the windows.
//
// Each call goes to the backend (backend.h): the Qt backend uses the desktop's own
// clipboard, its screens and QSettings; the headless backend keeps all three in memory
// (headless_backend.h). Texts are Windows-1252, like every text of the runtime.
//
// User settings are texts filed by section and name. They belong to the person, not to
// a data file or a working folder: the Qt backend keeps them in the person's
// configuration folder ($XDG_CONFIG_HOME/Quillet/quillet.ini, ~/.config when
// XDG_CONFIG_HOME is not set), never in the working directory. A setting that cannot be
// written (a read-only folder) is lost without a message: nothing depends on it.
//
// Thread-safe: callable from any runtime thread (a GUI backend's calls are marshalled to
// its GUI thread).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace qor {

// Puts `text` on the desktop's clipboard, as plain text.
void SETCLIPBOARD(std::string_view text);
// The plain text on the desktop's clipboard; empty when there is none.
std::string CLIPBOARD();

// Whether a window of the calling thread's target window's font, whose client area would
// be `rect` in its window units (x and y its place on the screen), lies wholly on one of
// the desktop's screens. A rectangle whose x and y are kUnchanged (centred) fits when its
// size does. False without a target window or for an empty size.
bool FitsScreen(const Rect& rect);

// The setting `name` of `section`; empty when there is none.
std::string GetUserSetting(std::string_view section, std::string_view name);
// Keeps `value` as the setting `name` of `section`, replacing what was there.
void PutUserSetting(std::string_view section, std::string_view name, std::string_view value);
// Forgets every setting of `section`.
void ForgetUserSettings(std::string_view section);

// What becomes of a file dropped on one of the program's windows: a file whose name ends
// with `extension` is opened by a new process of its own, `command` followed by the file's
// path (the first word of `command` empty: this program itself), in the working
// directory; the window it was dropped on stays as it is. Other files are refused. With
// no command (the default) every drop is refused. Paths are UTF-8.
struct FileDrop {
  std::string extension;
  std::vector<std::string> command;
};
void OpenDroppedFilesWith(const FileDrop& drop);

}  // namespace qor
