#include "platform/qt/qt_message_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <array>

#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_list.h"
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

// What a message box does beyond QMessageBox: Ctrl+C copies its text, as a person copies
// a message to pass it on; asked over a list with a selected row, it is moved off that
// row once it has its size (below it, or above it when there is no room below on the
// screen), so that the person sees the row a question is about.
class BoxManners : public QObject {
 public:
  BoxManners(QMessageBox* box, QRect row) : QObject(box), box_(box), row_(row) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(box_->text());
      return true;
    }
    // QMessageBox gives itself its size as it is shown: the place is chosen after that.
    if (event->type() == QEvent::Show && !row_.isEmpty()) QTimer::singleShot(0, this, [this] { moveOffRow(); });
    return false;
  }

 private:
  void moveOffRow() {
    const QRect frame = box_->frameGeometry();
    if (!frame.intersects(row_)) return;
    constexpr int kGap = 4;
    const QScreen* screen = QGuiApplication::screenAt(row_.center());
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const int below = row_.bottom() + 1 + kGap, above = row_.top() - kGap - frame.height();
    const bool roomBelow = area.isNull() || below + frame.height() <= area.bottom() + 1;
    const int top = roomBelow || above < area.top() ? below : above;
    box_->move(box_->pos() + QPoint(0, top - frame.top()));
  }

  QMessageBox* box_;
  QRect row_;
};

// The selected row of the list the box is asked over, on the screen: the focused list of
// `parent`, else its first list with a selection; an empty rectangle for none.
QRect SelectedRowOn(const QWidget* parent) {
  if (parent == nullptr) return {};
  const QList<ListControl*> lists = parent->findChildren<ListControl*>();
  const ListControl* chosen = nullptr;
  for (const ListControl* list : lists) {
    if (!list->isVisible() || list->selection() < 1) continue;
    if (chosen == nullptr || list->isAncestorOf(parent->focusWidget())) chosen = list;
  }
  if (chosen == nullptr) return {};
  const QRect cell = chosen->cellRect(chosen->selection(), 1);
  if (cell.isEmpty()) return {};
  return {chosen->mapToGlobal(QPoint(0, cell.top())), QSize(chosen->width(), cell.height())};
}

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
  if (std::optional<int> number = IconNumber(request.icon)) {
    switch (static_cast<StandardIcon>(*number)) {
      case StandardIcon::Hand: box->setIcon(QMessageBox::Critical); break;
      case StandardIcon::Question: box->setIcon(QMessageBox::Question); break;
      case StandardIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
      case StandardIcon::Asterisk: box->setIcon(QMessageBox::Information); break;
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
  if (QMessageBox::StandardButton qtDefault = QtButton(request.defaultButton); standard.testFlag(qtDefault))
    box->setDefaultButton(qtDefault);
  if (standard.testFlag(QMessageBox::Cancel)) box->setEscapeButton(QMessageBox::Cancel);
  else if (standard.testFlag(QMessageBox::No)) box->setEscapeButton(QMessageBox::No);
  // A message box is no window to minimise or maximise.
  box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box->installEventFilter(new BoxManners(box.get(), SelectedRowOn(parent)));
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
