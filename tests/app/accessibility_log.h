// Qt's accessibility as a screen reader meets it, in this process: while an
// AccessibilityLog lives, the platform's accessibility is active (as it is when an
// assistive technology runs on the desktop) and every update event the widgets send
// through QAccessible::updateAccessibility is kept, instead of going to the platform.
//
// Qt's offscreen platform never turns its accessibility on by itself, and without it
// QAccessible::updateAccessibility drops every event before any handler sees it; so the
// log turns it on through the platform integration (Qt's private API) and off again at
// the end. One log at a time, on the GUI thread, after the QGuiApplication is made.
#pragma once

#include <QAccessible>
#include <QObject>
#include <string>
#include <vector>

namespace quillet::testing {

class AccessibilityLog {
 public:
  // An update event as it was sent.
  struct Event {
    QAccessible::Event type;
    // The object the event is about: compared only, as it may be gone since.
    const QObject* object;
    QAccessibleInterface* interface;  // its interface, for a NameChanged event
    std::string name;                 // the name it gave then (UTF-8), for NameChanged
  };

  AccessibilityLog();
  ~AccessibilityLog();
  AccessibilityLog(const AccessibilityLog&) = delete;
  AccessibilityLog& operator=(const AccessibilityLog&) = delete;

  // The NameChanged events about `object` since the log began, oldest first (asked while
  // it lives): what a screen reader is told when the object's name, a label's text, changes.
  std::vector<Event> nameChanges(const QObject* object) const;

 private:
  static void Keep(QAccessibleEvent* event);

  static AccessibilityLog* current_;
  QAccessible::UpdateHandler previousHandler_ = nullptr;
  bool wasActive_ = false;
  std::vector<Event> events_;
};

}  // namespace quillet::testing
