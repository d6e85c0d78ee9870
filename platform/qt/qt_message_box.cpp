/*
 * Turns a runtime message request into a modal QMessageBox and the pressed button back into a
 * runtime code. kButtons is the one mapping, read in both directions: MakeMessageBox offers
 * buttons from it, and ShowMessageBox runs the box and looks the answer up in it. MakeMessageBox
 * neither shows nor runs the box, so it can be used alone.
 */
#include "platform/qt/qt_message_box.h"

#include <QPushButton>
#include <QStyle>
#include <array>

#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/dialogs.h"

namespace qor::qt {

namespace {

struct ButtonPair {
  int runtime;
  QMessageBox::StandardButton qt;
};
// The runtime codes are tested as bits of request.buttons. A button without a row here can be
// neither offered nor answered.
constexpr std::array<ButtonPair, 7> kButtons{{
    {button::Ok, QMessageBox::Ok},
    {button::Yes, QMessageBox::Yes},
    {button::No, QMessageBox::No},
    {button::Abort, QMessageBox::Abort},
    {button::Retry, QMessageBox::Retry},
    {button::Ignore, QMessageBox::Ignore},
    {button::Cancel, QMessageBox::Cancel},
}};

}  // namespace

QMessageBox::StandardButton QtButton(int runtimeButton) {
  for (const ButtonPair& pair : kButtons)
    if (pair.runtime == runtimeButton) return pair.qt;
  return QMessageBox::NoButton;
}

int RuntimeButton(QMessageBox::StandardButton button) {
  for (const ButtonPair& pair : kButtons)
    if (pair.qt == button) return pair.runtime;
  return 0;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(ToQString(request.caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(request.text));
  // An icon that yields a number selects one of Qt's standard icons; otherwise it is looked up by
  // name, and a null result leaves the box without a picture.
  if (std::optional<int> number = IconNumber(request.icon)) {
    switch (*number) {
      case 32513: box->setIcon(QMessageBox::Critical); break;
      case 32514: box->setIcon(QMessageBox::Question); break;
      case 32515: box->setIcon(QMessageBox::Warning); break;
      case 32516: box->setIcon(QMessageBox::Information); break;
      default: box->setIcon(QMessageBox::NoIcon); break;
    }
  } else if (QIcon icon = FindIcon(request.icon); !icon.isNull()) {
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
    box->setIconPixmap(icon.pixmap(size, size));
  }
  const int buttons = request.buttons != 0 ? request.buttons : button::Ok;
  QMessageBox::StandardButtons standard;
  for (const ButtonPair& pair : kButtons)
    if (buttons & pair.runtime) standard |= pair.qt;
  box->setStandardButtons(standard);
  // A default button that is not among those offered is passed over, which leaves the choice to
  // Qt.
  if (QMessageBox::StandardButton qtDefault = QtButton(request.defaultButton); standard.testFlag(qtDefault))
    box->setDefaultButton(qtDefault);
  if (standard.testFlag(QMessageBox::Cancel)) box->setEscapeButton(QMessageBox::Cancel);
  else if (standard.testFlag(QMessageBox::No)) box->setEscapeButton(QMessageBox::No);
  return box;
}

int ShowMessageBox(const MessageBoxRequest& request, QWidget* parent) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(request, parent);
  box->exec();
  // Without a clicked button this is NoButton and so 0, which leads to the request's default.
  const int answer = RuntimeButton(box->standardButton(box->clickedButton()));
  return answer != 0 ? answer : request.defaultButton;
}

}  // namespace qor::qt
