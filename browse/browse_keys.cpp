// Arming the browse list's part of the window when it opens: the list box's alert keys,
// its scroll bar taken over from the design, the locators' keys and the popup items that
// mirror the list's buttons.
#include <string>

#include "browse/browse_list.h"
#include "browse/locator_base.h"
#include "platform/core/queue.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "windows/alert_slots.h"
#include "windows/popup_menu.h"

namespace quillet {
namespace {}  // namespace

void BrowseList::ArmListKeys() {
  qor::SetPropV(qor::prop::AlertKey, LISTCONTROL, qor::key::MouseDouble, alert_slot::ListDoubleClick);
  qor::SetPropV(qor::prop::AlertKey, LISTCONTROL, qor::key::MouseRightUp, alert_slot::ListRightClick);

  // Whether the list has a scroll bar is the list box's design; from now on PlaceThumb
  // shows it only while the list is full.
  HASTHUMB = qor::GetPropV(qor::prop::VScroll, LISTCONTROL) != 0 ? 1 : 0;
  qor::SetPropV(qor::prop::VScroll, LISTCONTROL, 0);

  if (SORT) {
    const int orders = qor::RECORDSqueue(*SORT);
    for (int order = 1; order <= orders; ++order) {
      SelectSortOrder(static_cast<std::uint8_t>(order));
      if (sort_ && sort_->LOCATOR) sort_->LOCATOR->ArmLocatorKeys(LISTCONTROL);
    }
  }

  if (POPUP == nullptr) return;
  struct MirroredButton {
    qor::ControlId button;
    bool shown;
    int key;  // 0: no key
    int slot;
    const char* menuText;
    const char* mimicText;
  };
  const MirroredButton buttons[] = {
      {INSERTCONTROL, true, qor::key::Insert, alert_slot::ListInsert, "&Insert", "!&Insert"},
      {CHANGECONTROL, true, qor::key::CtrlEnter, alert_slot::ListChange, "&Change", "!&Change"},
      {DELETECONTROL, true, qor::key::Delete, alert_slot::ListDelete, "&Delete", "!&Delete"},
      {PRINTCONTROL, true, 0, 0, "&Print", "!&Print"},
      {QUERYCONTROL, true, 0, 0, "&Query", "!&Query"},
      {SELECTCONTROL, SELECTING != 0, 0, 0, "&Select", "!&Select"},
  };
  for (const MirroredButton& item : buttons) {
    if (item.button == 0 || !item.shown) continue;
    if (item.key != 0) qor::SetPropV(qor::prop::AlertKey, LISTCONTROL, item.key, item.slot);
    POPUP->MirrorButton(item.mimicText, item.menuText, item.button);
  }
  if (TOOLCONTROL != 0) {
    POPUP->AppendItem("-");
    // The toolbox itself does not need a button that opens the toolbox.
    const std::string toolbox = POPUP->MirrorButton("!&Toolbox", "&Toolbox", TOOLCONTROL);
    POPUP->ShowOnToolbox(toolbox, false);
  }
}

}  // namespace quillet
