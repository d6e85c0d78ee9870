#include "browse/locator.h"

#include <string>

#include "browse/browse_list.h"
#include "platform/core/collation.h"
#include "platform/core/queue.h"
#include "platform/core/text.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"

namespace quillet {

void Locator::Setup(qor::ControlId control, qor::FieldRef field, bool noCase, BrowseList& browse) {
  CONTROL = control;
  FREEELEMENT = field;
  NOCASE = noCase ? 1 : 0;
  VIEWMANAGER = &browse;
}

void Locator::Teardown() { FREEELEMENT = {}; }

void Locator::Rewind() {}

void Locator::SyncToRow() {}

void Locator::ArmLocatorKeys(qor::ControlId /*list*/) {}

bool Locator::EntryAccepted() { return false; }

bool Locator::OnKey() {
  const auto typed = static_cast<unsigned char>(qor::KEYCHAR());
  if (typed == 0 || VIEWMANAGER == nullptr) return false;

  // Step first, so that the field holds the row after the one selected: a character that
  // the next row begins with then simply selects that row.
  if (VIEWMANAGER->LISTQUEUE != nullptr && qor::RECORDSqueue(*VIEWMANAGER->LISTQUEUE) > 0) {
    VIEWMANAGER->StepOneRow(qor::event::ScrollDown);
    VIEWMANAGER->CopyRowToRecord();
  }

  const std::string current = FREEELEMENT.text();
  auto initial = static_cast<unsigned char>(current.empty() ? ' ' : current.front());
  auto wanted = typed;
  if (NOCASE) {
    initial = qor::SortInitial(initial);
    wanted = qor::SortInitial(wanted);
  }
  // The selection already is on the next record with that initial. Positioning the view
  // at its value would go back to the first of several records with the same value, so
  // that repeated presses would never get past duplicates: keep the stepped selection.
  if (initial == wanted) return false;

  FREEELEMENT.assignText(std::string(1, static_cast<char>(typed)));
  return true;
}

void Locator::RefreshDisplay() { SyncToRow(); }

void Locator::EnableEntry(bool enable) {
  if (CONTROL == 0) return;
  qor::SetPropV(qor::prop::Disabled, CONTROL, enable ? 0 : 1);
}

}  // namespace quillet
