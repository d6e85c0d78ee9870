// The help window that F1 opens over a runtime window: a small window of its own listing
// the window's keys and mouse actions (WindowView::help) in two columns, each part under
// its heading. It is not modal: the window it belongs to goes on working beside it, and
// F1 again brings the same help window to the front. Esc or "Close" closes it.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/ui/window_resource.h"

class QTableWidget;

namespace qor::qt {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  // The object name of the table of keys.
  static constexpr const char* kTableName = "helpKeys";

  // A help window over `owner`, titled after the owner's title (`ownerTitle`, as shown).
  HelpWindow(QWidget* owner, const QString& ownerTitle, const std::vector<HelpLine>& lines);
};

}  // namespace qor::qt
