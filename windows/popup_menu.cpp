/*
 * Keeps the items of a menu in a queue whose record buffer is current_, and turns a choice into an
 * event for the owner's thread. Setup has to come first, as nothing can be added without the
 * queue. Adding and binding leave the item in current_, from which the callers read its name or
 * change it further. Choosing works on synchronised copies, maps the answer to an item name and
 * looks that name up again before posting. One recursive mutex guards queue and buffer, because
 * locked operations call one another.
 */
#include "windows/popup_menu.h"

#include <string>
#include <unordered_set>

#include "platform/core/text.h"
#include "platform/ui/events.h"
#include "platform/ui/popup.h"
#include "platform/ui/threads.h"
#include "windows/popup_menu_text.h"
#include "windows/queue_rows.h"

namespace quillet {
namespace {

using ItemsLock = std::lock_guard<std::recursive_mutex>;

bool SameName(std::string_view a, std::string_view b) { return qor::TrimRight(a) == qor::TrimRight(b); }

}  // namespace

PopupMenu::~PopupMenu() { Teardown(); }

void PopupMenu::Setup() {
  // Comes before the lock: the toolbox thread locks the items too, so waiting for its end while
  // holding the mutex could block both.
  CloseToolbox();
  ItemsLock lock(itemsMutex_);
  qor::DISPOSEqueue(POPUPITEMS);
  current_ = PopupItem{};
  POPUPITEMS = qor::NEWqueue(PopupItemLayout(), &current_);
  CLEARKEYCODE = 1;
  MYTHREAD = qor::THREAD();
}

void PopupMenu::Teardown() {
  // Outside the lock for the same reason as in Setup.
  CloseToolbox();
  ItemsLock lock(itemsMutex_);
  if (POPUPITEMS == nullptr) return;
  qor::DISPOSEqueue(POPUPITEMS);
  current_ = PopupItem{};
}

// ---- Items ----------------------------------------------------------------------------

const PopupItem& PopupMenu::Row(int position) const {
  return *static_cast<const PopupItem*>(POPUPITEMS->row(position));
}

// Reads the rows in place, so the current item does not move. The first match wins.
int PopupMenu::PositionOf(std::string_view name) const {
  if (POPUPITEMS == nullptr) return 0;
  for (int position = 1; position <= POPUPITEMS->records(); ++position) {
    if (SameName(Row(position).NAME.view(), name)) return position;
  }
  return 0;
}

std::string PopupMenu::MakeItemName(std::string_view text) const {
  // The views point into the queue's rows, which must not change while the set is in use; callers
  // hold the lock.
  std::unordered_set<std::string_view> taken;
  for (int position = 1; POPUPITEMS != nullptr && position <= POPUPITEMS->records(); ++position) {
    taken.insert(qor::TrimRight(Row(position).NAME.view()));
  }
  const std::string base = ItemNameBase(text);
  std::string candidate = base;
  // With "Open" and "Open1" taken, the result is "Open2".
  for (int suffix = 1; taken.contains(candidate); ++suffix) candidate = base + std::to_string(suffix);
  return candidate;
}

int PopupMenu::StoreItem(int position, int depth, std::string_view nameSource, std::string_view text) {
  if (POPUPITEMS == nullptr) return 0;
  const int count = qor::RECORDSqueue(*POPUPITEMS);
  // The limit keeps positions within the 8 bits that FindItem returns.
  if (count >= kMaxItems) return 0;
  // An unusable position means the end. With three items, 0 becomes 3 and the new item is fourth;
  // position 1 makes it second.
  if (position <= 0 || position > count) position = count;
  if (depth == 0) {
    depth = position > 0 ? Row(position).DEPTH : 1;
    if (depth == 0) depth = 1;
  }
  const std::string name = MakeItemName(nameSource);
  current_ = PopupItem{};
  StoreText(current_.NAME, name);
  // Has to follow the clearing of current_, since it sets DISABLED and CHECK there. "~+Save" gives
  // a disabled, checked item with the caption "Save".
  const std::string_view caption = TakeCaptionMarkers(text, current_);
  StoreText(current_.TEXT, caption);
  current_.DEPTH = static_cast<std::uint16_t>(depth);
  qor::ADDqueueptr(*POPUPITEMS, position + 1);
  return position + 1;
}

std::string PopupMenu::AppendItem(std::string_view text) {
  ItemsLock lock(itemsMutex_);
  // InsertItem makes a name from this name again, which changes nothing: it already has only name
  // characters, and the lock held here keeps it free.
  return AppendNamedItem(MakeItemName(text), text);
}

std::string PopupMenu::AppendNamedItem(std::string_view name, std::string_view text) {
  return InsertItem({}, name, text, 0);
}

std::string PopupMenu::InsertItem(std::string_view afterName, std::string_view name, std::string_view text,
                                  std::uint8_t depth) {
  ItemsLock lock(itemsMutex_);
  // An empty after-name means the end, also when some item has an empty name.
  const int after = afterName.empty() ? 0 : FindItem(afterName);
  if (StoreItem(after, depth, name, text) == 0) return {};
  return std::string(current_.NAME.view());
}

// Expects the items to be locked and leaves the bound item in current_, where BindItemEvent and
// MirrorButton pick it up.
int PopupMenu::BindEventAt(std::string_view nameOrText, std::uint16_t event, qor::ControlId control) {
  if (POPUPITEMS == nullptr) return 0;
  int position = PositionOf(nameOrText);
  if (position == 0) position = StoreItem(0, 0, MakeItemName(nameOrText), nameOrText);
  if (position == 0) return 0;
  qor::GETqueueptr(*POPUPITEMS, position);
  current_.MIMICMODE = kPlainItem;
  current_.CONTROLID = static_cast<std::int16_t>(control);
  current_.EVENT = event;
  current_.ONTOOLBOX = 1;
  qor::PUTqueue(*POPUPITEMS);
  return position;
}

std::string PopupMenu::BindItemEvent(std::string_view nameOrText, std::uint16_t event, qor::ControlId control) {
  ItemsLock lock(itemsMutex_);
  if (BindEventAt(nameOrText, event, control) == 0) return {};
  return std::string(current_.NAME.view());
}

std::string PopupMenu::MirrorButton(std::string_view text, std::string_view nameOrText, qor::ControlId control) {
  ItemsLock lock(itemsMutex_);
  if (BindEventAt(nameOrText, qor::event::Accepted, control) == 0) return {};
  // The caption is stored unparsed, so a leading "!" survives for SyncWithControl. Mirroring is
  // set after BindEventAt, which makes the item plain, and needs a second write to the queue.
  StoreText(current_.TEXT, text);
  current_.MIMICMODE = kMirrorsButton;
  current_.ONTOOLBOX = 1;
  qor::PUTqueue(*POPUPITEMS);
  return std::string(current_.NAME.view());
}

void PopupMenu::ShowOnToolbox(std::string_view name, bool onToolbox) {
  ItemsLock lock(itemsMutex_);
  // A successful find also loads the item into current_, so the write below changes the right row.
  if (FindItem(name) == 0) return;
  current_.ONTOOLBOX = onToolbox ? 1 : 0;
  qor::PUTqueue(*POPUPITEMS);
}

std::uint8_t PopupMenu::FindItem(std::string_view name) {
  ItemsLock lock(itemsMutex_);
  const int position = PositionOf(name);
  if (position != 0) qor::GETqueueptr(*POPUPITEMS, position);
  return static_cast<std::uint8_t>(position);
}

std::vector<PopupItem> PopupMenu::Items() const {
  ItemsLock lock(itemsMutex_);
  std::vector<PopupItem> items;
  ForEachRow<PopupItem>(POPUPITEMS, [&](const PopupItem& item) { items.push_back(item); });
  return items;
}

PopupItem PopupMenu::CurrentItem() const {
  ItemsLock lock(itemsMutex_);
  return current_;
}

std::vector<PopupItem> PopupMenu::SyncedItems(int target) const {
  // The copy is taken under the lock; the buttons are read outside it, on the copy.
  std::vector<PopupItem> items = Items();
  for (PopupItem& item : items) SyncWithControl(item, target);
  return items;
}

// ---- Choosing -------------------------------------------------------------------------

std::string PopupMenu::Choose(int x, int y) {
  std::string chosen;
  if (OnToolboxThread()) {
    const qor::ControlId button = WaitForToolboxButton();
    PopupItem item;
    if (button != 0 && ToolboxButtonItem(button, item)) chosen = std::string(item.NAME.view());
  } else {
    // The same copy builds the menu and decodes the answer, so items added while the menu is open
    // cannot shift the numbers.
    const std::vector<PopupItem> items = SyncedItems(0);
    const int answer = qor::POPUP(BuildMenuText(items, TRANSLATOR), x, y);
    // Separators and submenu titles are not counted: for Open, "-", Save the answer 2 means Save.
    // A dismissed menu gives an empty name.
    chosen = ChoosableItemName(items, answer);
  }
  {
    ItemsLock lock(itemsMutex_);
    StoreText(LASTSELECTION, chosen);
  }
  if (!chosen.empty()) PostChosenEvent(chosen);
  return LastSelection();
}

void PopupMenu::PostChosenEvent(std::string_view name) const {
  PopupItem item;
  {
    ItemsLock lock(itemsMutex_);
    const int position = PositionOf(name);
    // The item is looked up afresh, and a name no longer in the menu posts nothing.
    if (position == 0) return;
    item = Row(position);
  }
  // A mirroring item posts even when its EVENT is 0, because it always sends Accepted.
  if (item.EVENT == 0 && item.MIMICMODE == kPlainItem) return;
  if (CLEARKEYCODE != 0) qor::SETKEYCODE(0);
  const int event = item.MIMICMODE != kPlainItem ? qor::event::Accepted : item.EVENT;
  // The thread is named explicitly because Choose may be running on the toolbox thread, while the
  // control belongs to the owner's window.
  qor::POST(event, item.CONTROLID, MYTHREAD);
}

std::string PopupMenu::LastSelection() const {
  ItemsLock lock(itemsMutex_);
  return std::string(LASTSELECTION.view());
}

}  // namespace quillet
