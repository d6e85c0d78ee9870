/*
 * Records accessibility events by installing a handler of its own in QAccessible and switching the
 * platform's accessibility on. The handler is a plain function with no context argument, so it
 * reaches the living log through the static current_. What the constructor changes, the destructor
 * puts back from the saved state.
 */
#include "tests/app/accessibility_log.h"

#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace quillet::testing {

namespace {

QPlatformAccessibility* PlatformAccessibility() {
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  return integration != nullptr ? integration->accessibility() : nullptr;
}

}  // namespace

AccessibilityLog* AccessibilityLog::current_ = nullptr;

AccessibilityLog::AccessibilityLog() {
  QPlatformAccessibility* platform = PlatformAccessibility();
  if (platform == nullptr) {
    ADD_FAILURE() << "the platform has no accessibility to turn on";
    return;
  }
  EXPECT_EQ(current_, nullptr) << "one accessibility log at a time";
  current_ = this;
  // Read before setActive(true) below, as the destructor restores this value.
  wasActive_ = platform->isActive();
  previousHandler_ = QAccessible::installUpdateHandler(&AccessibilityLog::Keep);
  platform->setActive(true);
  EXPECT_TRUE(QAccessible::isActive());
}

AccessibilityLog::~AccessibilityLog() {
  // A log that found no platform accessibility never became current_ and changed nothing, so it
  // has nothing to put back.
  if (current_ != this) return;
  if (QPlatformAccessibility* platform = PlatformAccessibility()) platform->setActive(wasActive_);
  QAccessible::installUpdateHandler(previousHandler_);
  current_ = nullptr;
}

std::vector<AccessibilityLog::Event> AccessibilityLog::nameChanges(const QObject* object) const {
  std::vector<Event> found;
  for (const Event& event : events_)
    if (event.object == object && event.type == QAccessible::NameChanged) found.push_back(event);
  return found;
}

void AccessibilityLog::Keep(QAccessibleEvent* event) {
  if (current_ == nullptr) return;
  Event kept{event->type(), event->object(), nullptr, {}};
  // Only a name change asks for the interface: the other events come also from objects
  // being made or destroyed, whose interface is not to be made then.
  if (event->type() == QAccessible::NameChanged) {
    kept.interface = event->accessibleInterface();
    // Copied now, since the object's text may have changed again by the time a test looks.
    if (kept.interface != nullptr) kept.name = kept.interface->text(QAccessible::Name).toStdString();
  }
  current_->events_.push_back(kept);
}

}  // namespace quillet::testing
