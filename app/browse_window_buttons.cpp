#include "app/browse_window_buttons.h"

#include <filesystem>

#include "app/data_file.h"
#include "platform/core/text.h"
#include "platform/storage/file_name.h"
#include "resources/key_help.h"
#include "resources/window_resources.h"

namespace quillet {

namespace {

// The row of added buttons, in window units: from the list's left edge, with the size of
// "Autofit all" and the gap between "Autofit all" and "Close".
constexpr int kFirstLeft = 8;
constexpr int kGap = 10;

}  // namespace

std::vector<BrowseButton> BrowseButtonsFor(const ProgramOptions& options) {
  std::vector<BrowseButton> buttons;
  if (options.edit != EditMode::None) {
    buttons.push_back({browse_window::Insert, "&Insert"});
    buttons.push_back({browse_window::Change, "&Change"});
    buttons.push_back({browse_window::Delete, "&Delete"});
  }
  if (options.query) buttons.push_back({browse_window::Query, "&Query"});
  return buttons;
}

qor::WindowResource BrowseWindowWith(const std::vector<BrowseButton>& buttons) {
  qor::WindowResource resource = BrowseWindowResource();
  qor::Rect model;
  for (const qor::ControlResource& control : resource.controls) {
    if (control.id == browse_window::AutofitAll) model = control.rect;
  }
  // The window grows by the row's width, so that the buttons of the plain window keep
  // their room beside the added ones: what lies right of the row moves right, what spans
  // across it (the list and its tab sheet) grows with the window.
  const int added = static_cast<int>(buttons.size()) * (model.width + kGap);
  resource.rect.width += added;
  for (qor::ControlResource& control : resource.controls) {
    if (control.rect.x >= model.x) control.rect.x += added;
    else if (control.rect.x + control.rect.width > model.x) control.rect.width += added;
  }
  // Right after the list, so that Tab reaches them before "Autofit all" and "Close", in
  // the order they stand in.
  auto at = resource.controls.begin() + 1;
  int left = kFirstLeft;
  for (const BrowseButton& button : buttons) {
    qor::ControlResource control;
    control.id = button.id;
    control.type = qor::ctl::Button;
    control.rect = {left, model.y, model.width, model.height};
    control.text = button.text;
    at = resource.controls.insert(at, std::move(control)) + 1;
    left += model.width + kGap;
  }
  return resource;
}

std::string BrowseTitleFor(const ProgramOptions& options) {
  std::string title = BrowseWindowResource().title;
  if (options.dataFile.empty()) return title;
  const std::string name = qor::IsServerFileName(options.dataFile)
                               ? qor::ParseServerFileName(options.dataFile, kDataFileName).table
                               : std::filesystem::path(options.dataFile).filename().string();
  if (name.empty()) return title;
  return title + " \x97 " + qor::Utf8ToCp1252(name);
}

qor::WindowResource BrowseWindowFor(const ProgramOptions& options) {
  qor::WindowResource resource = BrowseWindowWith(BrowseButtonsFor(options));
  resource.title = BrowseTitleFor(options);
  switch (options.edit) {
    case EditMode::None: break;
    case EditMode::InPlace: resource.help = KeyHelpFor({KeyPart::List, KeyPart::Changing, KeyPart::RowEditing}); break;
    case EditMode::Form: resource.help = KeyHelpFor({KeyPart::List, KeyPart::Changing}); break;
  }
  return resource;
}

}  // namespace quillet
