/*
 * Describes the program's windows as plain data and hands them to the runtime by name. Each
 * resource is a function-local static, filled in by a lambda on the first call and returned by
 * reference after that, so it is built once and lives until the program ends. The columns of the
 * browse list and the rows of the update form are derived from the field table kDataFields, so
 * their layout follows that table.
 */
#include "resources/window_resources.h"

#include "resources/key_help.h"

namespace quillet {

using qor::ControlResource;
using qor::kUnchanged;
using qor::WindowResource;
namespace ctl = qor::ctl;

namespace {
const qor::FontSpec kArial8{"Arial", 8, 400, -1};

// The list's column format: one column per listed field, each with a divider on its right
// and resizable ("|M"), its header between tildes and its picture. Texts are left aligned;
// other values (dates) right aligned under a centred header; both indented by 2.
std::string ListFormat() {
  std::string format;
  // Only the first kListedFieldCount entries of the table become columns, in table order, so the
  // listed fields must stand at its front.
  for (int n = 0; n < kListedFieldCount; ++n) {
    const DataFieldInfo& field = kDataFields[n];
    // A text field 60 wide with header Name and picture P gives 60L(2)|M~Name~P@, and a date 50
    // wide with header Born gives 50R(2)|M~Born~C(0)P@. The closing @ ends a column's picture, and
    // the next column's width follows at once.
    format += std::to_string(field.width) + (field.isText() ? "L(2)" : "R(2)") + "|M~" + field.header + "~" +
              (field.isText() ? "" : "C(0)") + field.picture + "@";
  }
  return format;
}
}  // namespace

const WindowResource& BrowseWindowResource() {
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = std::string(kBrowseWindow);
    r.title = "Browse the Data File";
    r.font = kArial8;
    r.help = KeyHelpFor({KeyPart::List});
    r.rect = {kUnchanged, kUnchanged, 358, 188};
    r.resizable = true;

    ControlResource list;
    list.id = browse_window::List;
    list.type = ctl::List;
    // The list ends at y 166 (20 + 146), level with the bottom of the sheet (4 + 162), and lies
    // inside it on the other sides. The buttons start at 171, so a change to one height has to be
    // carried through to the rest.
    list.rect = {8, 20, 342, 146};
    list.font = kArial8;
    list.status = "Browsing Records";
    list.vscroll = true;
    list.format = ListFormat();

    ControlResource autofit;
    autofit.id = browse_window::AutofitAll;
    autofit.type = ctl::Button;
    autofit.rect = {245, 171, 45, 14};
    autofit.text = "&Autofit all";  // every button has an access key

    ControlResource sheet;
    sheet.id = browse_window::Sheet;
    sheet.type = ctl::Sheet;
    sheet.rect = {4, 4, 350, 162};

    ControlResource tab;
    tab.id = browse_window::ByNameTab;
    tab.type = ctl::Tab;
    tab.parent = browse_window::Sheet;
    tab.text = "By Name";

    ControlResource close;
    close.id = browse_window::Close;
    close.type = ctl::Button;
    close.rect = {300, 171, 45, 14};
    close.text = "C&lose";  // C is Change's, when --edit adds it

    r.controls = {list, autofit, sheet, tab, close};
    return r;
  }();
  return resource;
}

const WindowResource& UpdatePersonWindowResource() {
  static const WindowResource resource = [] {
    constexpr int kTop = 8, kPitch = 15, kLabelX = 8, kLabelWidth = 52, kEntryX = 64, kEntryWidth = 88;
    WindowResource r;
    r.name = std::string(kUpdatePersonWindow);
    r.title = "Update a Person";
    r.font = kArial8;
    r.help = KeyHelpFor({KeyPart::Form});
    // Fields count from 0 here. With 3 fields the entries would be controls 1 to 3, the labels 4
    // to 6, OK 7 and Cancel 8.
    for (int n = 0; n < update_window::Fields; ++n) {
      const int y = kTop + n * kPitch;
      ControlResource label;
      label.id = update_window::FirstLabel + n;
      label.type = ctl::Text;
      // Set 2 lower than the entry, which is 12 high against the label's 10.
      label.rect = {kLabelX, y + 2, kLabelWidth, 10};
      label.text = std::string(kDataFields[n].caption) + ":";
      ControlResource entry;
      entry.id = update_window::FirstEntry + n;
      entry.type = ctl::Entry;
      entry.rect = {kEntryX, y, kEntryWidth, 12};
      entry.picture = kDataFields[n].picture;
      r.controls.push_back(label);
      r.controls.push_back(entry);
    }
    // With 3 fields the buttons would start at 8 + 3 * 15 + 4 = 57 and the window would be 57 + 14
    // + 8 = 79 high, so a field added to the table makes the form taller by itself.
    const int buttonsY = kTop + update_window::Fields * kPitch + 4;
    ControlResource ok;
    ok.id = update_window::Ok;
    ok.type = ctl::Button;
    // Placed from the right: Cancel ends level with the entries at 152, and OK starts at 64 + 88 -
    // 90 - 4 = 58, which leaves a gap of 4 between them.
    ok.rect = {kEntryX + kEntryWidth - 2 * 45 - 4, buttonsY, 45, 14};
    ok.text = "&OK";
    ok.isDefault = true;
    ControlResource cancel;
    cancel.id = update_window::Cancel;
    cancel.type = ctl::Button;
    cancel.rect = {kEntryX + kEntryWidth - 45, buttonsY, 45, 14};
    cancel.text = "Cancel";
    r.controls.push_back(ok);
    r.controls.push_back(cancel);
    r.rect = {kUnchanged, kUnchanged, kEntryX + kEntryWidth + 8, buttonsY + 14 + 8};
    return r;
  }();
  return resource;
}

const WindowResource& ChooserWindowResource() {
  // Loaded at start and freed at the end, never shown: only its title is given.
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = std::string(kChooserWindow);
    r.title = "Choose items and order";
    r.font = kArial8;
    r.rect = {kUnchanged, kUnchanged, 200, 120};
    return r;
  }();
  return resource;
}

const WindowResource& ToolboxWindowResource() {
  // The toolbox sets its caption and makes one button per item, then sizes itself to
  // the row of buttons.
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = std::string(kToolboxWindow);
    r.font = kArial8;
    r.rect = {kUnchanged, kUnchanged, 100, 20};
    return r;
  }();
  return resource;
}

const WindowResource& QueryWindowResource() {
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = std::string(kQueryWindow);
    r.title = "Example values";
    r.font = kArial8;
    r.help = KeyHelpFor({KeyPart::ExampleValues});
    r.rect = {kUnchanged, kUnchanged, 200, 60};

    ControlResource ok;
    // ExampleValuesWindow numbers the controls it adds from 3, so the two buttons must keep 1 and
    // 2.
    ok.id = query_window::Ok;
    ok.type = ctl::Button;
    ok.rect = {90, 40, 50, 14};
    ok.text = "&OK";
    ok.isDefault = true;

    ControlResource cancel;
    cancel.id = query_window::Cancel;
    cancel.type = ctl::Button;
    cancel.rect = {145, 40, 50, 14};
    cancel.text = "Cancel";

    r.controls = {ok, cancel};
    return r;
  }();
  return resource;
}

// Each call also builds its resource if nothing has asked for it yet. A new window needs a line
// here before it can be opened by name.
void RegisterWindowResources() {
  qor::RegisterWindowResource(BrowseWindowResource());
  qor::RegisterWindowResource(UpdatePersonWindowResource());
  qor::RegisterWindowResource(ChooserWindowResource());
  qor::RegisterWindowResource(ToolboxWindowResource());
  qor::RegisterWindowResource(QueryWindowResource());
}

}  // namespace quillet
