/*
 * Converts Qt key events into the runtime's code and character pairs. TranslateKey drops presses
 * of modifier and lock keys, reads the typed character, gets a base code from VirtualKey and adds
 * the held modifiers last. VirtualKey tries the keypad table before the general one, because the
 * same Qt key has another code there. A base code of 0 means "no mapping" throughout, and
 * TranslateKey then falls back on the typed text.
 */
#include "platform/qt/qt_keys.h"

#include "platform/qt/qt_text.h"
#include "platform/ui/events.h"

namespace qor::qt {

namespace {

// Windows virtual-key codes without a name in events.h.
constexpr int kBack = 0x08, kClear = 0x0C, kPause = 0x13, kCapital = 0x14, kPrint = 0x2C, kHelp = 0x2F;
constexpr int kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F;
constexpr int kF1 = 0x70, kNumLock = 0x90, kScroll = 0x91, kApps = 0x5D;
constexpr int kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE;
constexpr int kOem2 = 0xBF, kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE;

// Digits are offset from the first keypad code: Key_5 gives 0x60 + 5 = 0x65. A result of 0 sends
// VirtualKey on to its general table, which is how keypad Enter, and arrows or Home typed on the
// keypad, get their codes.
int KeypadKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return kNumpad0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return kMultiply;
    case Qt::Key_Plus: return kAdd;
    case Qt::Key_Minus: return kSubtract;
    case Qt::Key_Period:
    // A keypad may type a comma as its decimal sign, depending on the layout; it is the same key
    // as the period.
    case Qt::Key_Comma: return kDecimal;
    case Qt::Key_Slash: return kDivide;
    default: return 0;
  }
}

}  // namespace

int VirtualKey(int qtKey, bool keypad) {
  if (keypad)
    if (int code = KeypadKey(qtKey)) return code;
  // Qt's values for A to Z and 0 to 9 are their ASCII codes, and so are the virtual-key codes, so
  // no conversion is needed.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // The function keys are consecutive on both sides: F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kF1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return kBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It shares Tab's code here, and TranslateKey adds
    // the Shift.
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Clear: return kClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Enter;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return kPause;
    case Qt::Key_CapsLock: return kCapital;
    case Qt::Key_Escape: return key::Esc;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PgUp;
    case Qt::Key_PageDown: return key::PgDn;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Print: return kPrint;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_Help: return kHelp;
    case Qt::Key_Menu: return kApps;
    case Qt::Key_NumLock: return kNumLock;
    case Qt::Key_ScrollLock: return kScroll;
    // Symbols, and the shifted symbols of a US layout, by the key that types them.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    // With `keypad` set the asterisk has already been answered by KeypadKey, so this is the one on
    // the main keys.
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return kOem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return kOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return kOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return kOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return kOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return kOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return kOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return kOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return kOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return kOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return kOem7;
    default: return 0;
  }
}

RuntimeKey TranslateKey(const QKeyEvent& event) {
  const int qtKey = event.key();
  // Returned before anything is added, so that pressing Ctrl alone does not come out as a bare
  // 512.
  if (qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
      qtKey == Qt::Key_AltGr || qtKey == Qt::Key_CapsLock || qtKey == Qt::Key_NumLock)
    return {};
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  RuntimeKey result;
  const QString text = event.text();
  // Text of no or several UTF-16 units leaves the character 0; this also ensures that text.at(0)
  // below has a unit to read.
  if (text.size() == 1) result.character = Cp1252Char(text.at(0));
  result.code = VirtualKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
  // Covers keys missing from VirtualKey's table that still type something. A typed "a" gives the
  // code 65; an "é" has the upper case "É", outside both ranges, so the code stays 0 and the
  // character is kept.
  if (result.code == 0 && result.character != 0) {
    const char16_t upper = text.at(0).toUpper().unicode();
    if ((upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9')) result.code = upper;
  }
  // This test has to precede the additions below, since a held modifier would make an unknown
  // key's code non-zero.
  if (result.code == 0 && result.character == 0) return {};
  // The modifiers add up on the base code: Ctrl+A is 65 + 512 = 577, and "!" typed with Shift is
  // 49 + 256 = 305.
  if (modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Backtab) result.code += key::Shift;
  if (modifiers.testFlag(Qt::ControlModifier)) result.code += key::Ctrl;
  if (modifiers.testFlag(Qt::AltModifier)) result.code += key::Alt;
  return result;
}

}  // namespace qor::qt
