/*
 * Passes clipboard, dropped-file, settings and screen-fit requests on to the backend. Requests
 * with an answer go through AskBackend, the others through CallBackend. Only FitsScreen reads the
 * shared window state, to get the font the backend measures with.
 */
#include "platform/ui/desktop.h"

#include <mutex>

#include "platform/ui/backend.h"
#include "platform/ui/presentation.h"
#include "platform/ui/ui_state.h"

namespace qor {

void SETCLIPBOARD(std::string_view text) {
  const std::string copy(text);
  ui::CallBackend([&copy](Backend& backend) { backend.setClipboard(copy); }, true);
}

void OpenDroppedFilesWith(const FileDrop& drop) {
  ui::CallBackend([&drop](Backend& backend) { backend.setFileDrop(drop); }, true);
}

std::string CLIPBOARD() {
  return ui::AskBackend<std::string>([](Backend& backend) { return backend.clipboard(); });
}

bool FitsScreen(const Rect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return false;
  FontSpec font;
  {
    ui::CurrentThread();
    std::lock_guard lock(ui::State().mutex);
    const ui::WindowState* w = ui::ResolveTarget();
    if (w == nullptr) return false;
    // The font is copied so that the backend is asked after the mutex is released and without
    // touching `w` again.
    font = w->font;
  }
  return ui::AskBackend<bool>([&](Backend& backend) { return backend.fitsScreen(font, rect); });
}

std::string GetUserSetting(std::string_view section, std::string_view name) {
  return ui::AskBackend<std::string>([&](Backend& backend) { return backend.readSetting(section, name); });
}

void PutUserSetting(std::string_view section, std::string_view name, std::string_view value) {
  // The arguments are captured by reference, so the callback must have finished before this
  // function returns.
  ui::CallBackend([&](Backend& backend) { backend.writeSetting(section, name, value); }, true);
}

void ForgetUserSettings(std::string_view section) {
  ui::CallBackend([&](Backend& backend) { backend.forgetSettings(section); }, true);
}

}  // namespace qor
