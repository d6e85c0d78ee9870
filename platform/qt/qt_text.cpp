/*
 * Converts text between Windows-1252 and QString with UTF-8 as the step between.
 */
#include "platform/qt/qt_text.h"

#include "platform/core/text.h"

namespace qor::qt {

QString ToQString(std::string_view cp1252) {
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text) { return Utf8ToCp1252(text.toUtf8().toStdString()); }

int Cp1252Char(QChar character) {
  const char16_t code = character.unicode();
  if (code < 32 || (code >= 127 && code < 160)) return 0;  // C0, DEL and C1 controls
  std::size_t replaced = 0;
  const std::string byte = Utf8ToCp1252(QString(character).toUtf8().toStdString(), &replaced);
  // The count tells a substituted '?' from a question mark that was really typed.
  if (replaced != 0 || byte.size() != 1) return 0;
  // A plain char may be signed: byte 0xE9 has to come out as 233, not -23.
  return static_cast<unsigned char>(byte[0]);
}

}  // namespace qor::qt
