// PopupMenu: an ordered list of menu items shown as a context menu, or as a toolbox.
//
// Items are added by text (markers "~" disabled, "+" checked, "-" checkable lead the
// caption), can be nested (DEPTH), can post an event to a control when chosen, or can
// mirror a button of the owner window: such an item takes the button's caption, icon
// and enabled state each time it is shown (nothing is cached), and choosing it posts the
// button's Accepted event as if the button had been pressed. Choose shows the menu
// through the runtime's popup and answers the chosen item's name.
//
// The toolbox (OpenToolbox) shows the items marked ONTOOLBOX as one row of buttons in a
// small window of its own, run by a runtime thread of its own; a press posts the item's
// event to the owner's thread (MYTHREAD). It follows the owner's buttons on the ToolboxRefresh
// event to the toolbox window (RefreshToolbox sends it) and when the toolbox is activated.
//
// Threads. While the toolbox is open the owner's thread and the toolbox thread use the
// same object. Every operation here is safe from both: the items are guarded as a whole,
// each walk over them works on its own copy (no walk moves the queue's current item, so
// one thread's walk never disturbs the other's), and no lock is held while a thread
// waits for the person. Choose is in toolbox mode only on the toolbox thread; on any
// other thread (the owner's right-click while the toolbox is open) it shows the popup.
//
// Lifecycle: constructed zero → Setup (on the owner's thread) → items added at any time
// → Teardown (closes an open toolbox first and waits for its thread to end). The
// destructor runs Teardown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "platform/ui/windows.h"
#include "windows/popup_item.h"
#include "windows/popup_translator.h"

namespace quillet {

class PopupMenu {
 public:
  // A menu holds at most this many items (positions between the operations are 8-bit).
  static constexpr int kMaxItems = 255;

  PopupMenu() = default;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu();

  // Creates the item queue (a second Setup starts over), sets CLEARKEYCODE and records
  // the calling thread in MYTHREAD: chosen items post their events there.
  void Setup();
  // Closes an open toolbox and waits until its thread has ended, then disposes of the
  // items. Without items it does nothing. Must not be called from the toolbox thread.
  void Teardown();

  // Appends an item named after `text` (see InsertItem). Answers the new item's name;
  // empty when nothing was added (no Setup, or the menu is full).
  std::string AppendItem(std::string_view text);
  // Appends an item named after `name` with caption `text`.
  std::string AppendNamedItem(std::string_view name, std::string_view text);
  // Inserts an item after the item named `afterName` (at the end when there is none, and
  // always at the end for an empty `afterName`), at `depth` (0: the depth of the item it
  // follows, 1 in an empty menu). Its name is made from `name`: "Separator" for "-", else
  // the letters, digits and "_" of it, followed by 1, 2, ... when taken. Leading markers
  // of `text` ("~", "+", "-") set DISABLED and CHECK and are removed; "-" alone is a
  // separator. Answers the new item's name; empty when nothing was added.
  std::string InsertItem(std::string_view afterName, std::string_view name, std::string_view text, std::uint8_t depth);
  // Gives the item named `nameOrText` (or, when there is none, a new item made from it
  // by AppendItem) the event `event` for `control`, makes it a plain item and puts it on
  // the toolbox. Answers its name; empty when no item could be made.
  std::string BindItemEvent(std::string_view nameOrText, std::uint16_t event, qor::ControlId control);
  // Makes the item named `nameOrText` (or a new one) mirror button `control`, with
  // caption `text` as given ("!" first: use the button's caption, this text when it has
  // none). Puts it on the toolbox. Answers its name; empty when no item could be made.
  std::string MirrorButton(std::string_view text, std::string_view nameOrText, qor::ControlId control);
  // Sets or clears ONTOOLBOX of the named item; nothing when there is none.
  void ShowOnToolbox(std::string_view name, bool onToolbox);

  // Shows the menu at (x, y) in window units of the calling thread's target window (0:
  // not given, the runtime uses the mouse for that coordinate) and waits for the choice.
  // On the toolbox thread it waits for a toolbox button instead. Stores the chosen
  // item's name in LASTSELECTION and, when the item has an event or mirrors a button,
  // clears the key code (CLEARKEYCODE) and posts the event (1 for a mirroring item) to
  // CONTROLID on thread MYTHREAD. Answers the name, empty when the menu was dismissed or
  // the toolbox closed. The queue's current item is left alone.
  std::string Choose(int x = 0, int y = 0);
  // Opens the toolbox titled `title` next to the calling thread's target window, on a
  // new runtime thread, and returns at once. Ignored before Setup and while a toolbox of
  // this menu is open.
  void OpenToolbox(std::string_view title);
  // Finds the item named `name` (exact, trailing blanks aside), makes it the queue's
  // current item and answers its position, 1-based; 0 when there is none.
  std::uint8_t FindItem(std::string_view name);

  // ---- Beyond the menu's own operations ---------------------------------------------

  // Asks an open toolbox to read the owner's buttons again (the ToolboxRefresh event to its window).
  // Call after changing the buttons the items mirror. Thread-safe; nothing when closed.
  void RefreshToolbox();
  // Closes an open toolbox and waits for its thread to end. Thread-safe, except from
  // the toolbox thread itself (which must not wait for itself: there it only asks).
  void CloseToolbox();
  // Whether the toolbox thread is running. Thread-safe.
  bool ToolboxRunning() const;
  // The toolbox window while it is open (empty otherwise). Thread-safe.
  qor::Window ToolboxWindow() const;
  // LASTSELECTION, read safely while a toolbox may be choosing.
  std::string LastSelection() const;
  // A copy of the items in menu order; of the current item. Thread-safe.
  std::vector<PopupItem> Items() const;
  PopupItem CurrentItem() const;

  // ---- Fields, in declared order ----------------------------------------------------

  std::uint8_t CLEARKEYCODE = 0;           // clear the key code before posting a chosen item's event
  qor::CStr<1024> LASTSELECTION;           // name of the item chosen last; empty: dismissed
  qor::Queue* POPUPITEMS = nullptr;        // PopupItem, menu order; its buffer is the current item
  TextTranslator* TRANSLATOR = nullptr;    // translates captions before they are shown; none here
  std::atomic<std::uint8_t> INTOOLBOX{0};  // the toolbox is open
  std::int32_t MYTHREAD = 0;               // the owner's thread: chosen items' events go there
  qor::Window PARENTWINDOW;                // the owner window, recorded when the toolbox opens
  qor::Window THISWINDOW;                  // the toolbox window while it is open

 private:
  // One toolbox button and the item it stands for (by name, so that items added to the
  // menu while the toolbox is open do not shift the buttons).
  struct ToolboxButton {
    qor::ControlId control = 0;
    std::string item;
  };

  // The common step of the add operations, with the items locked. Answers the new item's
  // position (0: nothing added); the item is then the current one.
  int StoreItem(int position, int depth, std::string_view nameSource, std::string_view text);
  int BindEventAt(std::string_view nameOrText, std::uint16_t event, qor::ControlId control);
  std::string MakeItemName(std::string_view text) const;
  // Position of the item named `name`, without touching the current item; 0 none.
  int PositionOf(std::string_view name) const;
  // The stored item at `position` (1..RECORDS), read in place.
  const PopupItem& Row(int position) const;
  // The items, each synchronised with its button on window `target` (0: the target
  // window of the calling thread).
  std::vector<PopupItem> SyncedItems(int target) const;
  bool OnToolboxThread() const;
  void PostChosenEvent(std::string_view name) const;

  // Toolbox (toolbox.cpp), all on the toolbox thread.
  static void ToolboxThread(std::string_view title, std::string_view menuAddress);
  void RunToolbox(std::string_view title);
  void BuildToolboxButtons(qor::Window owner);
  // Runs the toolbox window's event loop until a button is pressed (answers the button)
  // or the window closes (answers 0 and clears INTOOLBOX).
  qor::ControlId WaitForToolboxButton();
  void RefreshToolboxButtons();
  // The item a toolbox button stands for, synchronised with the owner's button;
  // false when the item no longer exists.
  bool ToolboxButtonItem(qor::ControlId button, PopupItem& item) const;
  void FinishToolbox();

  PopupItem current_;  // the record buffer of POPUPITEMS
  mutable std::recursive_mutex itemsMutex_;

  mutable std::mutex toolboxMutex_;  // guards the toolbox state below and PARENTWINDOW, THISWINDOW
  std::condition_variable toolboxEnded_;
  bool toolboxRunning_ = false;
  bool closeRequested_ = false;
  int toolboxThread_ = 0;
  std::vector<ToolboxButton> toolboxButtons_;  // only the toolbox thread uses it
};

}  // namespace quillet
