/*
 * Saves a window's rectangle and its list's font size and column widths as short texts of
 * comma-separated integers, and applies them again later. Keep writes the live values without
 * checking them; Restore parses each text and does all the checking, so a bad text costs only its
 * own setting. The texts share one settings section, which Forget drops whole.
 */
#include "windows/remembered_layout.h"

#include <charconv>

#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/properties.h"
#include "windows/list_columns.h"

namespace quillet {

namespace {

constexpr std::string_view kWindow = "window";
constexpr std::string_view kColumns = "columns";
constexpr std::string_view kListFont = "listfont";

std::string Joined(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::int32_t n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

}  // namespace

// Accepts "10,-5" but not "10, 5" or "+10", because from_chars takes a minus sign but skips no
// blanks and takes no plus. A number beyond 32 bits fails too, and empty text gives nullopt even
// when `count` is 0.
std::optional<std::vector<std::int32_t>> RememberedLayout::ParseNumbers(std::string_view text, std::size_t count) {
  std::vector<std::int32_t> numbers;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    std::int32_t n = 0;
    const auto [next, error] = std::from_chars(at, end, n);
    if (error != std::errc() || next == at) return std::nullopt;
    numbers.push_back(n);
    at = next;
    if (at == end) break;
    // Stepping past the comma here also rejects a trailing one, as in "1,2,".
    if (*at != ',' || ++at == end) return std::nullopt;
  }
  if (numbers.empty() || (count != 0 && numbers.size() != count)) return std::nullopt;
  return numbers;
}

bool RememberedLayout::Restore(qor::ControlId list) const {
  bool moved = false;
  if (const auto kept = ParseNumbers(qor::GetUserSetting(section_, kWindow), 4)) {
    const qor::Rect rect{(*kept)[0], (*kept)[1], (*kept)[2], (*kept)[3]};
    const bool placed = rect.x != qor::kUnchanged && rect.y != qor::kUnchanged;  // not "leave it"
    if (placed && rect.width >= qor::GetPropV(qor::prop::MinWidth) &&
        rect.height >= qor::GetPropV(qor::prop::MinHeight) && qor::FitsScreen(rect)) {
      qor::SETPOSITION(0, rect.x, rect.y, rect.width, rect.height);
      moved = true;
    }
  }
  if (list != 0) {
    const auto size = ParseNumbers(qor::GetUserSetting(section_, kListFont), 1);
    // A size the list already has is skipped, so it does not count as a change in the result.
    if (size && (*size)[0] >= kMinFontSize && (*size)[0] <= kMaxFontSize &&
        (*size)[0] != qor::GetPropV(qor::prop::FontSize, list)) {
      qor::SETFONT(list, "", (*size)[0]);
      moved = true;
    }
  }
  const int columns = list != 0 ? ListColumnCount(list) : 0;
  if (columns > 0) {
    if (const auto widths = ParseNumbers(qor::GetUserSetting(section_, kColumns), static_cast<std::size_t>(columns))) {
      // All widths are checked before the first is set: with two columns, "80,5000" changes
      // neither, since 5000 exceeds 4000.
      bool whole = true;
      for (std::int32_t width : *widths) whole = whole && width >= 0 && width <= kMaxColumnWidth;
      for (int column = 1; whole && column <= columns; ++column)
        qor::SetPropV(qor::prop::ColumnWidth, list, (*widths)[static_cast<std::size_t>(column - 1)], column);
    }
  }
  // New column widths alone leave this false.
  return moved;
}

void RememberedLayout::Keep(qor::ControlId list) const {
  const qor::Rect window = qor::GetPosition(0);
  qor::PutUserSetting(section_, kWindow, Joined({window.x, window.y, window.width, window.height}));
  if (list != 0) qor::PutUserSetting(section_, kListFont, std::to_string(qor::GetPropV(qor::prop::FontSize, list)));
  const int columns = list != 0 ? ListColumnCount(list) : 0;
  // With no list or no columns, widths kept earlier stay in the settings.
  if (columns == 0) return;
  std::vector<std::int32_t> widths;
  for (int column = 1; column <= columns; ++column)
    widths.push_back(static_cast<std::int32_t>(qor::GetPropV(qor::prop::ColumnWidth, list, column)));
  qor::PutUserSetting(section_, kColumns, Joined(widths));
}

void RememberedLayout::Forget() const { qor::ForgetUserSettings(section_); }

}  // namespace quillet
