/*
 * Describes PopupItem to its queue and refreshes a mirroring item from its button. The refresh
 * changes the item it is given, so PopupMenu passes copies: the stored items keep their "follow
 * the button" settings and can be read afresh the next time.
 */
#include "windows/popup_item.h"

#include <string>

#include "platform/ui/properties.h"

namespace quillet {

const qor::RecordLayout& PopupItemLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<PopupItem>()
                                              .add("CONTROLID", &PopupItem::CONTROLID)
                                              .add("DEPTH", &PopupItem::DEPTH)
                                              .add("EVENT", &PopupItem::EVENT)
                                              .add("MIMICMODE", &PopupItem::MIMICMODE)
                                              .add("DISABLED", &PopupItem::DISABLED)
                                              .add("CHECK", &PopupItem::CHECK)
                                              .add("ONTOOLBOX", &PopupItem::ONTOOLBOX)
                                              .add("ICON", &PopupItem::ICON)
                                              .add("NAME", &PopupItem::NAME)
                                              .add("TEXT", &PopupItem::TEXT);
  return layout;
}

bool IsSeparator(const PopupItem& item) { return item.TEXT.view() == kSeparatorText; }

void SyncWithControl(PopupItem& item, int target) {
  if (item.MIMICMODE == kPlainItem) return;
  const qor::ControlId button = item.CONTROLID;

  const std::string caption = qor::GetPropS(qor::prop::Text, button, 0, target);
  // Runs before the "!" is removed, since the "!" marks a replaceable text. With "!Save", a button
  // captioned "Store" gives "Store"; a button without a caption leaves "!Save", which the next
  // step turns into "Save".
  if (!caption.empty() && (item.TEXT.view().empty() || item.TEXT.view().front() == '!')) {
    StoreText(item.TEXT, caption);
  }
  if (!item.TEXT.view().empty() && item.TEXT.view().front() == '!') {
    const std::string rest(item.TEXT.view().substr(1));
    StoreText(item.TEXT, rest);
  }
  // Only an undecided state is filled in, so an item disabled by its own marker stays disabled
  // whatever the button says.
  if (item.DISABLED == kFollowButton) {
    item.DISABLED = qor::GetPropV(qor::prop::Disabled, button, 0, target) == 1 ? kItemDisabled : kItemEnabled;
  }
  if (item.ICON.view().empty()) {
    // The button's property names a named icon with a leading "~"; the item keeps the
    // bare name, which the menu text and the toolbox mark again.
    std::string icon = qor::GetPropS(qor::prop::Icon, button, 0, target);
    if (!icon.empty() && icon.front() == '~') icon.erase(0, 1);
    StoreText(item.ICON, icon);
  }
}

}  // namespace quillet
