/*
 * Keeps a queue of targets whose record buffer, current_, doubles as the choice of the current
 * target. Setup must come first, and registering targets selects none: PickTarget has to fetch an
 * entry into the buffer before RouteAccepted and ShowTargetButtons have anything to call.
 */
#include "windows/toolbar.h"

#include "platform/core/record_layout.h"
#include "windows/queue_rows.h"

namespace quillet {
namespace {

const qor::RecordLayout& EntryLayout() {
  static const qor::RecordLayout layout =
      qor::RecordLayout::Of<ToolbarEntry>().add("ID", &ToolbarEntry::ID).add("ITEM", &ToolbarEntry::ITEM);
  return layout;
}

}  // namespace

Toolbar::~Toolbar() { qor::DISPOSEqueue(LIST); }

void Toolbar::Setup() {
  qor::DISPOSEqueue(LIST);
  current_ = ToolbarEntry{};
  LIST = qor::NEWqueue(EntryLayout(), &current_);
}

void Toolbar::Teardown() {
  qor::DISPOSEqueue(LIST);
  current_ = ToolbarEntry{};
}

void Toolbar::AddTarget(std::int32_t id, ToolbarTarget* target) {
  if (LIST == nullptr || target == nullptr) return;
  // ADDqueue takes the new record from the buffer, so the current entry is set aside and put back
  // afterwards.
  const ToolbarEntry current = current_;
  current_ = ToolbarEntry{id, target};
  qor::ADDqueue(*LIST);
  current_ = current;
}

void Toolbar::RouteAccepted(std::int32_t* navRequest, WindowController& window) {
  if (LIST == nullptr || qor::RECORDSqueue(*LIST) == 0 || current_.ITEM == nullptr) return;
  current_.ITEM->OnToolbarEvent(navRequest, window);
}

void Toolbar::ShowTargetButtons() {
  if (LIST == nullptr || qor::RECORDSqueue(*LIST) == 0 || current_.ITEM == nullptr) return;
  current_.ITEM->ShowButtons();
}

void Toolbar::PickTarget(std::int32_t id) {
  if (LIST == nullptr) return;
  int chosen = 0;
  int position = 0;
  // The walk leaves the buffer alone, so during TryClaim the previous target is still current.
  ForEachRow<ToolbarEntry>(LIST, [&](const ToolbarEntry& entry) {
    ++position;
    if (id != 0) {
      // With duplicate ids the first entry registered wins.
      if (chosen == 0 && entry.ID == id) chosen = position;
    } else if (entry.ITEM != nullptr && entry.ITEM->TryClaim()) {
      chosen = position;
    }
  });
  if (chosen == 0) return;
  qor::GETqueueptr(*LIST, chosen);
  // Runs after the fetch, when the buffer holds the new target. For id 0 the target has already
  // claimed through TryClaim.
  if (id != 0 && current_.ITEM != nullptr) current_.ITEM->Claim();
}

}  // namespace quillet
