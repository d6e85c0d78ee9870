/*
 * Parses menu text into a tree of entries, numbers those that can be chosen, and has the backend
 * show the tree as a popup. ParseMenuText splits the text at its level markers, ParseItem reads
 * one item's prefixes, and Number runs once the tree is complete, because only then is it known
 * which entries are titles.
 */
#include "platform/ui/popup.h"

#include <algorithm>

#include "platform/ui/presentation.h"
#include "platform/ui/threads.h"
#include "platform/ui/ui_state.h"

namespace qor {

namespace {

bool IsMarker(char c) { return c == '|' || c == '{' || c == '}'; }

MenuEntry ParseItem(std::string_view item) {
  MenuEntry entry;
  // Tested first, or the lone "-" would be read as an unchecked mark with no caption.
  if (item == "-") {
    entry.separator = true;
    return entry;
  }
  std::size_t i = 0;
  if (i < item.size() && item[i] == '~') {
    entry.disabled = true;
    ++i;
  }
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) {
    entry.checkable = true;
    entry.checked = item[i] == '+';
    ++i;
  }
  if (i < item.size() && item[i] == '[') {
    std::size_t close = item.find(']', i);
    if (close != std::string_view::npos) {
      std::string_view inside = item.substr(i + 1, close - i - 1);
      constexpr std::string_view kIcon = "31848(";
      // Empty brackets fail the prefix test, so back() is not called on an empty view.
      // "31848(~ins.ico)" yields "ins.ico".
      if (inside.substr(0, kIcon.size()) == kIcon && inside.back() == ')') {
        std::string_view name = inside.substr(kIcon.size(), inside.size() - kIcon.size() - 1);
        if (!name.empty() && name[0] == '~') name.remove_prefix(1);
        entry.icon = std::string(name);
      }
      i = close + 1;
    }
  }
  entry.caption = std::string(item.substr(i));
  return entry;
}

// Depth first, with one counter shared by all levels: in "|A{B|C}D" A gets 0, B 1, C 2 and D 3.
// Disabled entries take a number too.
void Number(std::vector<MenuEntry>& entries, int& next) {
  for (MenuEntry& e : entries) {
    if (!e.submenu.empty()) {
      e.number = 0;
      Number(e.submenu, next);
    } else if (!e.separator) {
      e.number = ++next;
    }
  }
}

int HighestNumber(const std::vector<MenuEntry>& entries) {
  int highest = 0;
  for (const MenuEntry& e : entries) highest = std::max({highest, e.number, HighestNumber(e.submenu)});
  return highest;
}

}  // namespace

std::vector<MenuEntry> ParseMenuText(std::string_view text) {
  std::vector<MenuEntry> root;
  // The pointers stay valid because only the innermost list grows; an outer one gets entries again
  // only after the levels below it are popped.
  std::vector<std::vector<MenuEntry>*> levels{&root};
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    char marker = '|';
    if (IsMarker(text[i])) {
      marker = text[i++];
    } else if (!first) {
      marker = '|';
    }
    first = false;
    if (marker == '{') {
      std::vector<MenuEntry>& current = *levels.back();
      // With no previous item to become the title, the level stays as it is.
      if (!current.empty()) levels.push_back(&current.back().submenu);
    } else if (marker == '}') {
      if (levels.size() > 1) levels.pop_back();
    }
    std::size_t end = i;
    while (end < text.size() && !IsMarker(text[end])) ++end;
    std::string_view item = text.substr(i, end - i);
    i = end;
    // A marker directly followed by another ("}}" climbs two levels) brings no item.
    if (item.empty()) continue;
    levels.back()->push_back(ParseItem(item));
  }
  int next = 0;
  Number(root, next);
  return root;
}

int POPUP(std::string_view menuText, int x, int y) {
  ui::Flush();
  PopupRequest request;
  request.text = std::string(menuText.substr(0, 9999));
  request.entries = ParseMenuText(request.text);
  request.x = x;
  request.y = y;
  {
    ui::CurrentThread();
    std::lock_guard lock(ui::State().mutex);
    if (ui::WindowState* w = ui::ResolveTarget()) request.owner = w->id;
  }
  int answer = ui::AskBackend<int>([&](Backend& b) { return b.popup(request); });
  // Without a choosable entry the highest number is 0, so every answer becomes 0.
  return answer >= 1 && answer <= HighestNumber(request.entries) ? answer : 0;
}

}  // namespace qor
