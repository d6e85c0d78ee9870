#include "resources/window_resources.h"

namespace quillet {

using qor::ControlResource;
using qor::kUnchanged;
using qor::WindowResource;
namespace ctl = qor::ctl;

namespace {
const qor::FontSpec kArial8{"Arial", 8, 400, -1};
}

const WindowResource& BrowseWindowResource() {
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = std::string(kBrowseWindow);
    r.title = "Browse the Data File";
    r.font = kArial8;
    r.rect = {kUnchanged, kUnchanged, 358, 188};
    r.resizable = true;

    ControlResource list;
    list.id = browse_window::List;
    list.type = ctl::List;
    list.rect = {8, 20, 342, 146};
    list.font = kArial8;
    list.status = "Browsing Records";
    list.vscroll = true;
    list.format =
        "80L(2)|M~LName~@s20@80L(2)|M~FName~@s20@80L(2)|M~Address~@s20@80L(2)|M~City~@s20@"
        "80L(2)|M~State name with a very long header~@s20@80L(2)|M~Zip~@s20@80L(2)|M~Country~@s20@"
        "16L(2)|M~Sex~@s1@64R(2)|M~Date~C(0)@d02b@";

    ControlResource autofit;
    autofit.id = browse_window::AutofitAll;
    autofit.type = ctl::Button;
    autofit.rect = {245, 171, 45, 14};
    autofit.text = "Autofit all";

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
    close.text = "Close";

    r.controls = {list, autofit, sheet, tab, close};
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
    r.rect = {kUnchanged, kUnchanged, 200, 60};

    ControlResource ok;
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

void RegisterWindowResources() {
  qor::RegisterWindowResource(BrowseWindowResource());
  qor::RegisterWindowResource(ChooserWindowResource());
  qor::RegisterWindowResource(ToolboxWindowResource());
  qor::RegisterWindowResource(QueryWindowResource());
}

}  // namespace quillet
