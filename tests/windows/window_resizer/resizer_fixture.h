// The fixture of the window resizer tests: a fresh headless backend, the program's
// window resources and two windows of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/support/headless_session.h"
#include "tests/support/seen_event.h"
#include "windows/queue_rows.h"
#include "windows/window_resizer.h"

namespace qor {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
}  // namespace qor

namespace quillet::testing {

using Rects = std::map<qor::ControlId, qor::Rect>;

// A form of 300 by 200 units with controls that scale (texts, entries) besides those
// that keep their size.
namespace form {
inline constexpr qor::ControlId Caption = 1;  // text, proportional
inline constexpr qor::ControlId Name = 2;     // entry: proportional across, kept height and top
inline constexpr qor::ControlId Ok = 3;       // button at the bottom right
inline constexpr qor::ControlId Help = 4;     // button at the bottom left
inline constexpr qor::ControlId Rows = 5;     // list, stretched
}  // namespace form

// A window with a sheet and its tab, a control on the tab, and controls the resizer
// must leave alone.
namespace tabs {
inline constexpr qor::ControlId Sheet = 1;
inline constexpr qor::ControlId Tab = 2;
inline constexpr qor::ControlId OnTab = 3;  // entry on the tab
inline constexpr qor::ControlId Button = 4;
inline constexpr qor::ControlId Label = 5;    // text beside the sheet
inline constexpr qor::ControlId Skipped = 6;  // text with property 31257 set
inline constexpr qor::ControlId Type19 = 7;
inline constexpr qor::ControlId Type20 = 8;
inline constexpr qor::ControlId TwinA = 9;  // two texts on the same rectangle
inline constexpr qor::ControlId TwinB = 10;
}  // namespace tabs

class ResizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = &qor::testing::StartHeadlessSession(
        {.stall = std::chrono::milliseconds(2000), .windows = RegisterWindowResources});
    qor::RegisterWindowResource(FormResource());
    qor::RegisterWindowResource(TabsResource());
  }
  void TearDown() override {
    resizer.Teardown();
    qor::testing::EndHeadlessSession();
  }

  static qor::ControlResource Control(qor::ControlId id, int type, qor::Rect rect, qor::ControlId parent = 0) {
    qor::ControlResource c;
    c.id = id;
    c.type = type;
    c.rect = rect;
    c.parent = parent;
    c.text = "x";
    return c;
  }

  static const qor::WindowResource& FormResource() {
    static const qor::WindowResource resource = [] {
      qor::WindowResource r;
      r.name = "ResizerForm";
      r.title = "Form";
      r.rect = {qor::kUnchanged, qor::kUnchanged, 300, 200};
      r.controls = {Control(form::Caption, qor::ctl::Text, {10, 10, 50, 10}),
                    Control(form::Name, qor::ctl::Entry, {70, 10, 120, 12}),
                    Control(form::Ok, qor::ctl::Button, {240, 170, 50, 14}),
                    Control(form::Help, qor::ctl::Button, {10, 170, 50, 14}),
                    Control(form::Rows, qor::ctl::List, {10, 30, 280, 130})};
      return r;
    }();
    return resource;
  }

  static const qor::WindowResource& TabsResource() {
    static const qor::WindowResource resource = [] {
      qor::WindowResource r;
      r.name = "ResizerTabs";
      r.title = "Tabs";
      r.rect = {qor::kUnchanged, qor::kUnchanged, 300, 200};
      qor::ControlResource skipped = Control(tabs::Skipped, qor::ctl::Text, {220, 100, 60, 10});
      skipped.properties = {{qor::prop::Skip, "1"}};
      r.controls = {Control(tabs::Sheet, qor::ctl::Sheet, {10, 10, 200, 150}),
                    Control(tabs::Tab, qor::ctl::Tab, {}, tabs::Sheet),
                    Control(tabs::OnTab, qor::ctl::Entry, {20, 40, 80, 12}, tabs::Tab),
                    Control(tabs::Button, qor::ctl::Button, {240, 170, 50, 14}),
                    Control(tabs::Label, qor::ctl::Text, {220, 10, 60, 10}),
                    skipped,
                    Control(tabs::Type19, 19, {220, 120, 60, 10}),
                    Control(tabs::Type20, 20, {220, 140, 60, 10}),
                    Control(tabs::TwinA, qor::ctl::Text, {220, 40, 60, 10}),
                    Control(tabs::TwinB, qor::ctl::Text, {220, 40, 60, 10})};
      return r;
    }();
    return resource;
  }

  // Builds and shows a window; it becomes the target window.
  qor::Window Open(std::string_view resource) {
    qor::Window w;
    EXPECT_TRUE(qor::pwopen(w, resource, "RESIZED"));
    qor::OPENwindow(w);
    return w;
  }

  // The browse window as the program sets it up: strategy 2, its size as the minimum,
  // text displays made transparent, parents derived.
  void SetUpBrowseWindow() {
    Open(kBrowseWindow);
    resizer.Setup(ResizeStrategy::Stretching, 1, 0);
    resizer.AUTOTRANSPARENT = 1;
    resizer.DeriveParents();
  }

  // Every control's rectangle on the target window.
  static Rects Current() {
    Rects rects;
    for (qor::ControlId c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, 0)); c != 0;
         c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, c))) {
      rects[c] = qor::GetPosition(c);
    }
    return rects;
  }

  // Sizes the window as the person would, without running its loop, then relays out.
  void SizeTo(std::int32_t width, std::int32_t height) {
    qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, width, height);
    resizer.Relayout();
  }

  std::vector<ResizerControl> Entries() const {
    std::vector<ResizerControl> entries;
    ForEachRow<ResizerControl>(resizer.CONTROLQUEUE, [&](const ResizerControl& e) { entries.push_back(e); });
    return entries;
  }

  // Runs the target window's loop until it closes (the events it saw are not kept).
  static void RunLoop() { qor::testing::RecordEventLoop(); }

  qor::HeadlessBackend* headless = nullptr;
  WindowResizer resizer;
};

}  // namespace quillet::testing
