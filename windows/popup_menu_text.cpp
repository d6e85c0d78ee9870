#include "windows/popup_menu_text.h"

#include <algorithm>

#include "platform/core/text.h"

namespace quillet {
namespace {

// Icon parts name their icon through the button icon property of the runtime.
constexpr std::string_view kIconPartPrefix = "[31848(~";

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int DepthOf(const PopupItem& item) { return std::max<int>(item.DEPTH, 1); }

}  // namespace

std::string ItemNameBase(std::string_view text) {
  if (text == kSeparatorText) return "Separator";
  std::string base;
  for (char c : qor::TrimRight(text)) {
    if (IsNameCharacter(c)) base.push_back(c);
  }
  return base;
}

std::string_view TakeCaptionMarkers(std::string_view text, PopupItem& item) {
  if (text == kSeparatorText) return text;
  while (!text.empty()) {
    const char c = text.front();
    if (c == '~') {
      item.DISABLED = kItemDisabled;
    } else if (c == '+') {
      item.CHECK = kChecked;
    } else if (c == '-') {
      item.CHECK = kUnchecked;
    } else {
      break;
    }
    text.remove_prefix(1);
  }
  return text;
}

bool IsSubmenuTitle(const std::vector<PopupItem>& items, std::size_t index) {
  return index + 1 < items.size() && DepthOf(items[index + 1]) > DepthOf(items[index]);
}

std::string ShownCaption(const PopupItem& item, TextTranslator* translator) {
  const std::string_view text = item.TEXT.view();
  return translator != nullptr ? translator->TranslateText(text) : std::string(text);
}

std::string BuildMenuText(const std::vector<PopupItem>& items, TextTranslator* translator) {
  const bool anyIcon =
      std::any_of(items.begin(), items.end(), [](const PopupItem& item) { return !item.ICON.view().empty(); });

  std::string text;
  // Depths of the submenus open at this point of the text; the runtime's "}" closes one
  // of them, so climbing back several levels takes one "}" per level.
  std::vector<int> open{1};
  int previous = 1;
  for (const PopupItem& item : items) {
    const int depth = DepthOf(item);
    if (depth == previous) {
      text += '|';
    } else if (depth > previous) {
      text += '{';
      open.push_back(depth);
    } else {
      int closed = 0;
      while (open.size() > 1 && open.back() > depth) {
        open.pop_back();
        text += '}';
        ++closed;
      }
      if (closed == 0) text += '|';
    }
    previous = depth;

    if (IsSeparator(item)) {
      // A mark before the "-" would turn the separator into a checkable item.
      text += kSeparatorText;
      continue;
    }
    const std::size_t pieceStart = text.size();
    if (item.DISABLED == kItemDisabled) text += '~';
    if (item.CHECK == kChecked) text += '+';
    if (item.CHECK == kUnchecked) text += '-';
    if (anyIcon) {
      if (item.ICON.view().empty()) {
        text += "[]";
      } else {
        text += kIconPartPrefix;
        text += item.ICON.view();
        text += ")]";
      }
    }
    text += ShownCaption(item, translator);
    // The runtime reads a marker with nothing after it as no item at all, which would
    // shift the numbers of every later item: an empty item shows as a blank one.
    if (text.size() == pieceStart) text += ' ';
  }
  return text;
}

std::string ChoosableItemName(const std::vector<PopupItem>& items, int choice) {
  if (choice <= 0) return {};
  int counted = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (IsSeparator(items[i]) || IsSubmenuTitle(items, i)) continue;
    if (++counted == choice) return std::string(items[i].NAME.view());
  }
  return {};
}

}  // namespace quillet
