// Text between the runtime (Windows-1252 bytes) and Qt (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qor::qt {

// The runtime's Windows-1252 text as a QString; every byte has a character.
QString ToQString(std::string_view cp1252);
// A QString as Windows-1252; characters without a Windows-1252 form become '?'.
std::string FromQString(const QString& text);

// The Windows-1252 byte of one character, 0 when it has none or is a control character.
int Cp1252Char(QChar character);

}  // namespace qor::qt
