// Icons and cursors named by the runtime.
//
// A named icon is "~name" (or "name"): it is looked up as a theme icon by its base name
// ("ins.ico" gives "ins"), then as an image file of that name in the working directory,
// beside the program, and in the Qt resources under ":/icons/". A 4-byte code FF 01 lo
// hi names a Windows icon, a StandardIcon (dialogs.h): hand, question, exclamation,
// asterisk.
//
// A cursor is a 4-byte id FF 0x lo hi with hi:lo a Windows cursor number: 32512 arrow,
// 32513 I-beam, 32514 wait, 32515 the runtime's busy cursor (shown as wait), 32516 up
// arrow, 32640..32651 the sizing, "no", hand, app-starting and help cursors.
#pragma once

#include <QIcon>
#include <optional>
#include <string_view>

namespace qor::qt {

// The Windows icon number of a 4-byte code (FF 01 lo hi), nullopt for anything else; a
// StandardIcon when it is one of those.
std::optional<int> IconNumber(std::string_view code);
// A named icon or a coded Windows icon; a null QIcon when none is found.
QIcon FindIcon(std::string_view name);
// The cursor shape of a 4-byte cursor id; the arrow for an unknown id.
Qt::CursorShape CursorShape(std::string_view cursor);

}  // namespace qor::qt
