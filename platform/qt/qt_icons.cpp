/*
 * Turns the runtime's icon names and 4-byte codes into Qt icons and cursor shapes. Both kinds of
 * code go through CodedNumber, which reads the number in the last two bytes. An icon name that is
 * not a code is searched in the theme, then in three folders, and the first usable find wins.
 */
#include "platform/qt/qt_icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include "platform/qt/qt_text.h"
#include "platform/ui/dialogs.h"

namespace qor::qt {

namespace {

std::optional<int> CodedNumber(std::string_view code) {
  if (code.size() != 4 || static_cast<unsigned char>(code[0]) != 0xFF) return std::nullopt;
  // The low byte comes first: with 01 and 7F as the last two bytes the number is 0x7F01, 32513,
  // the I-beam. The second byte is not looked at here.
  return static_cast<unsigned char>(code[2]) | (static_cast<unsigned char>(code[3]) << 8);
}

}  // namespace

std::optional<int> IconNumber(std::string_view code) {
  // The second byte tells an icon code from other coded ids, so it is checked before the number is
  // read.
  if (code.size() != 4 || static_cast<unsigned char>(code[1]) != 0x01) return std::nullopt;
  return CodedNumber(code);
}

QIcon FindIcon(std::string_view name) {
  if (std::optional<int> number = IconNumber(name)) {
    QStyle* style = QApplication::style();
    switch (static_cast<StandardIcon>(*number)) {
      case StandardIcon::Hand: return style->standardIcon(QStyle::SP_MessageBoxCritical);
      case StandardIcon::Question: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
      case StandardIcon::Exclamation: return style->standardIcon(QStyle::SP_MessageBoxWarning);
      case StandardIcon::Asterisk: return style->standardIcon(QStyle::SP_MessageBoxInformation);
      // A code with another number ends here with a null icon; it is not searched as a name.
      default: return {};
    }
  }
  if (!name.empty() && name.front() == '~') name.remove_prefix(1);
  if (name.empty()) return {};
  const QString file = ToQString(name);
  const QString base = QFileInfo(file).completeBaseName();
  if (!base.isEmpty() && QIcon::hasThemeIcon(base)) return QIcon::fromTheme(base);
  const QString folders[] = {QDir::currentPath(), QCoreApplication::applicationDirPath(), QStringLiteral(":/icons")};
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(file);
    if (QFileInfo::exists(path)) {
      QIcon icon(path);
      // A file that gives a null icon does not end the search; the next folder is tried.
      if (!icon.isNull()) return icon;
    }
  }
  return {};
}

Qt::CursorShape CursorShape(std::string_view cursor) {
  const std::optional<int> number = CodedNumber(cursor);
  if (!number) return Qt::ArrowCursor;
  switch (*number) {
    case 32513: return Qt::IBeamCursor;
    case 32514:
    case 32515: return Qt::WaitCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640:
    case 32646: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace qor::qt
