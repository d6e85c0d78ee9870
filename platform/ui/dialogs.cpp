/*
 * Shows message boxes and file choosers through the backend and ends the program on request. Both
 * dialogs flush pending window changes first, then record the target window as owner under the
 * mutex, and ask the backend only after releasing it.
 */
#include "platform/ui/dialogs.h"

#include <cstdlib>

#include "platform/ui/backend.h"
#include "platform/ui/presentation.h"
#include "platform/ui/ui_state.h"

namespace qor {

namespace {
// Clearing the lowest set bit leaves 0 only for a single bit: 4 & 3 is 0, but 6 & 5 is 4.
bool IsSingleButton(int b) { return b > 0 && (b & (b - 1)) == 0 && b <= button::Cancel; }
}  // namespace

int MessageBox(std::string_view text, std::string_view caption, std::string_view iconCode, int buttons,
               int defaultButton) {
  ui::Flush();
  MessageBoxRequest request;
  request.text = std::string(text);
  request.caption = std::string(caption);
  request.icon = std::string(iconCode);
  // Bits above the low seven are dropped, so 128 becomes 0 and then falls back to Ok.
  request.buttons = buttons & 127;
  if (request.buttons == 0) request.buttons = button::Ok;
  if (!IsSingleButton(defaultButton) || (request.buttons & defaultButton) == 0) {
    // For buttons 6, 6 & -6 gives 2.
    defaultButton = request.buttons & -request.buttons;  // the lowest button offered
  }
  request.defaultButton = defaultButton;
  {
    ui::CurrentThread();
    std::lock_guard lock(ui::State().mutex);
    if (ui::WindowState* w = ui::ResolveTarget()) request.owner = w->id;
  }
  int answer = ui::AskBackend<int>([&](Backend& b) { return b.messageBox(request); });
  // A backend can only answer a button it was offered; anything else counts as the default.
  return IsSingleButton(answer) && (request.buttons & answer) != 0 ? answer : request.defaultButton;
}

std::string ChooseFile(const FileChoice& choice) {
  ui::Flush();
  FileChoiceRequest request;
  request.choice = choice;
  {
    ui::CurrentThread();
    std::lock_guard lock(ui::State().mutex);
    if (ui::WindowState* w = ui::ResolveTarget()) request.owner = w->id;
  }
  return ui::AskBackend<std::string>([&](Backend& b) { return b.chooseFile(request); });
}

void HALT(int level, std::string_view text) {
  CurrentBackend().halt(level, text);
  // Reached only if the backend's halt returns.
  std::exit(level);
}

}  // namespace qor
