// The fixture of the popup menu tests: a fresh headless backend, the program's window
// resources, and an owner window with the buttons a browse list's menu mirrors.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/support/headless_session.h"
#include "tests/support/seen_event.h"
#include "windows/popup_menu.h"

namespace quillet::testing {

// Buttons of the owner window.
inline constexpr qor::ControlId kInsertButton = 1;
inline constexpr qor::ControlId kChangeButton = 2;
inline constexpr qor::ControlId kDeleteButton = 3;
inline constexpr qor::ControlId kToolboxButton = 4;
inline constexpr qor::ControlId kEventTarget = 5;  // a control events are bound to

inline constexpr const char* kOwnerTitle = "Owner";
inline constexpr const char* kToolboxTitle = "Browse Actions";

// An event posted to the owner window: its number and control, all the menu tests check.
struct PostedEvent {
  int event = 0;
  qor::ControlId field = 0;
  friend bool operator==(const PostedEvent&, const PostedEvent&) = default;
};
inline void PrintTo(const PostedEvent& e, std::ostream* os) {
  *os << "{event " << e.event << ", field " << e.field << "}";
}

// A one-shot signal between threads, with a bounded wait so that a broken test fails
// instead of hanging.
class Signal {
 public:
  void Raise() { promise_.set_value(); }
  bool Await() { return future_.wait_for(std::chrono::seconds(5)) == std::future_status::ready; }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override { StartSession(); }
  void TearDown() override {
    menu.Teardown();
    qor::testing::EndHeadlessSession();
  }

  // A fresh session with the program's windows and the window the menus open over.
  void StartSession() {
    headless = &qor::testing::StartHeadlessSession(
        {.stall = std::chrono::milliseconds(5000), .windows = RegisterWindowResources});
    qor::RegisterWindowResource(OwnerResource());
  }

  static const qor::WindowResource& OwnerResource() {
    static const qor::WindowResource resource = [] {
      qor::WindowResource r;
      r.name = "PopupOwner";
      r.title = kOwnerTitle;
      r.rect = {10, 10, 300, 100};
      const auto button = [](qor::ControlId id, std::string text, qor::Rect rect) {
        qor::ControlResource c;
        c.id = id;
        c.type = qor::ctl::Button;
        c.text = std::move(text);
        c.rect = rect;
        return c;
      };
      r.controls = {
          button(kInsertButton, "&Insert", {5, 80, 40, 14}), button(kChangeButton, "&Change", {50, 80, 40, 14}),
          button(kDeleteButton, "&Delete", {95, 80, 40, 14}), button(kToolboxButton, "&Toolbox", {140, 80, 40, 14}),
          button(kEventTarget, "Target", {185, 80, 40, 14})};
      return r;
    }();
    return resource;
  }

  // Builds and shows a fresh owner window; it becomes the target window.
  qor::Window OpenOwner() {
    qor::Window w;
    EXPECT_TRUE(qor::pwopen(w, "PopupOwner", "OWNER"));
    qor::OPENwindow(w);
    return w;
  }

  // The menu a browse list makes: Insert, Change, Delete mirrored, a separator and the
  // Toolbox item, which is taken off the toolbox.
  void MakeBrowseMenu() {
    menu.Setup();
    menu.MirrorButton("!&Insert", "&Insert", kInsertButton);
    menu.MirrorButton("!&Change", "&Change", kChangeButton);
    menu.MirrorButton("!&Delete", "&Delete", kDeleteButton);
    menu.AppendItem("-");
    const std::string toolbox = menu.MirrorButton("!&Toolbox", "&Toolbox", kToolboxButton);
    menu.ShowOnToolbox(toolbox, false);
  }

  // Events queued for the target window so far, in order (without the window's own
  // opening, sizing and closing events); the window is closed afterwards.
  std::vector<PostedEvent> QueuedEvents() {
    qor::POST(qor::event::CloseWindow);
    std::vector<PostedEvent> posted;
    for (const qor::testing::SeenEvent& e : qor::testing::RecordEventLoop()) {
      const bool window = e.field == 0 && (e.event == qor::event::OpenWindow || e.event == qor::event::Sized ||
                                           e.event == qor::event::CloseWindow);
      if (!window) posted.push_back({e.event, e.field});
    }
    return posted;
  }

  std::string LastPopupText() const {
    const auto popups = headless->popups();
    return popups.empty() ? std::string("<no popup>") : popups.back().request.text;
  }

  qor::HeadlessBackend* headless = nullptr;
  PopupMenu menu;
};

}  // namespace quillet::testing
