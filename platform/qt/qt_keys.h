// Key presses in the runtime's terms.
//
// A runtime key code is the key's Windows virtual-key code plus 256 with Shift, 512 with
// Ctrl and 1024 with Alt (events.h key::). The character is the Windows-1252 byte the
// key types, 0 when it types none (arrows, function keys, Ctrl combinations).
#pragma once

#include <QKeyEvent>

namespace qor::qt {

struct RuntimeKey {
  int code = 0;       // 0: nothing to report (a modifier key alone, an unknown key)
  int character = 0;  // Windows-1252, 0 none
};

// The Windows virtual-key code of a Qt key (0 when it has none). `keypad`: the key is on
// the numeric keypad (digits become VK_NUMPAD0..9, operators their keypad codes).
// Shifted symbols map to the key that types them on a US layout ('!' is the key '1').
int VirtualKey(int qtKey, bool keypad);

// The runtime's code and character of a key press. A key without a virtual-key code
// that still types a character gets the code of its upper-case letter or digit when it
// has one, else 0 with the character kept.
RuntimeKey TranslateKey(const QKeyEvent& event);

}  // namespace qor::qt
