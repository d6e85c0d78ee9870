// Test doubles of the parts a window controller drives, a controller that opens a real
// headless window, and the fixture that gives every test a fresh headless backend.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "tests/support/headless_session.h"
#include "windows/toolbar.h"
#include "windows/window_controller.h"

namespace quillet::testing {

// What the parts were asked, in order.
using Journal = std::vector<std::string>;

inline long Count(const Journal& journal, const std::string& entry) {
  return std::count(journal.begin(), journal.end(), entry);
}

class FakeBrowse : public RegisteredBrowse {
 public:
  FakeBrowse(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void SetSelecting(bool selecting) override { log("SetSelecting(" + std::to_string(selecting) + ")"); }
  void ProcessEvent() override {
    log("ProcessEvent(" + std::to_string(qor::EVENT()) + ")");
    if (onEvent) onEvent();
  }
  bool RefreshRange() override {
    log("RefreshRange");
    return std::exchange(rangeChanged, false);
  }
  bool ReapplySort(bool force) override {
    log("ReapplySort(" + std::to_string(force) + ")");
    return force;
  }
  void RefreshControls() override { log("RefreshControls"); }
  void ArmListKeys() override { log("ArmListKeys"); }
  void RereadSelectedRecord() override { log("RereadSelectedRecord"); }
  void Teardown() override { log("Teardown"); }

  bool rangeChanged = false;      // answered once by the next RefreshRange
  std::function<void()> onEvent;  // runs inside ProcessEvent

 private:
  void log(const std::string& what) { journal_.push_back(name_ + "." + what); }
  Journal& journal_;
  std::string name_;
};

class FakeFileDrop : public FileDropHandler {
 public:
  explicit FakeFileDrop(Journal& journal) : journal_(journal) {}
  void HandleEvent() override { journal_.push_back("drop.HandleEvent(" + std::to_string(qor::EVENT()) + ")"); }
  void Reset(std::uint8_t force) override { journal_.push_back("drop.Reset(" + std::to_string(force) + ")"); }
  void Release() override { journal_.push_back("drop.Release"); }

 private:
  Journal& journal_;
};

class FakeResizer : public AttachedResizer {
 public:
  explicit FakeResizer(Journal& journal) : journal_(journal) {}
  void Teardown() override { journal_.push_back("resizer.Teardown"); }

 private:
  Journal& journal_;
};

class FakeTarget : public ToolbarTarget {
 public:
  FakeTarget(Journal& journal, std::string name, bool claims = false)
      : journal_(journal), name_(std::move(name)), claims_(claims) {}
  void ShowButtons() override { log("ShowButtons"); }
  void Claim() override { log("Claim"); }
  bool TryClaim() override {
    log("TryClaim");
    return claims_;
  }
  void OnToolbarEvent(std::int32_t* navRequest, WindowController& window) override {
    log("OnToolbarEvent");
    lastNavRequest = navRequest;
    lastWindow = &window;
  }
  std::int32_t* lastNavRequest = nullptr;
  WindowController* lastWindow = nullptr;

 private:
  void log(const std::string& what) { journal_.push_back(name_ + "." + what); }
  Journal& journal_;
  std::string name_;
  bool claims_;
};

// The test windows: a main window with a list, buttons, a tab sheet and an entry, and a
// small window that a nested procedure opens.
inline constexpr const char* kMainResource = "ControllerTest";
inline constexpr const char* kMainTitle = "Controller Test";
inline constexpr const char* kInnerResource = "ControllerInner";
inline constexpr const char* kInnerTitle = "Inner Window";
inline constexpr qor::ControlId kList = 1, kOther = 2, kSheet = 3, kTab = 4, kClose = 5, kEntry = 6;
inline constexpr qor::ControlId kRecall = kToolbarRecallButton;
inline constexpr qor::ControlId kInnerOk = 1;

// The registry keeps pointers: the resources are static.
inline void RegisterTestWindows() {
  static qor::WindowResource main;
  main.name = kMainResource;
  main.title = kMainTitle;
  main.rect = {qor::kUnchanged, qor::kUnchanged, 220, 130};
  main.resizable = true;
  main.controls = {
      {kList, qor::ctl::List, {4, 4, 150, 80}, "", 0, {}, "40L(2)|M~Name~@s20@"},
      {kOther, qor::ctl::Button, {4, 100, 40, 14}, "Other"},
      {kSheet, qor::ctl::Sheet, {160, 4, 56, 40}},
      {kTab, qor::ctl::Tab, {}, "Tab", kSheet},
      {kClose, qor::ctl::Button, {50, 100, 40, 14}, "Close"},
      {kEntry, qor::ctl::Entry, {100, 100, 60, 12}},
      {kRecall, qor::ctl::Button, {170, 100, 40, 14}, "Recall"},
  };
  qor::RegisterWindowResource(main);

  static qor::WindowResource inner;
  inner.name = kInnerResource;
  inner.title = kInnerTitle;
  inner.rect = {qor::kUnchanged, qor::kUnchanged, 100, 50};
  inner.controls = {{kInnerOk, qor::ctl::Button, {10, 20, 40, 14}, "OK"}};
  qor::RegisterWindowResource(inner);
}

// A window procedure's controller: its Setup opens a real window from a resource and
// lets the test register parts; the handlers log what they were asked.
class TestWindow : public WindowController {
 public:
  TestWindow(Journal& journal, std::string resource = kMainResource)
      : journal_(journal), resource_(std::move(resource)) {}
  ~TestWindow() override { qor::freewindow(window); }

  Outcome Setup() override {
    const Outcome base = WindowController::Setup();
    if (base != Outcome::Proceed) return base;
    if (!qor::pwopen(window, resource_, resource_)) return Outcome::Halt;
    if (registerParts) registerParts(*this);
    qor::OPENwindow(window);
    OPENED = 1;
    ArmKeys();
    return Outcome::Proceed;
  }
  Outcome OnWindowEvent() override {
    if (windowEventAnswer) {
      if (auto answer = windowEventAnswer(qor::EVENT())) return *answer;
    }
    return WindowController::OnWindowEvent();
  }
  Outcome OnAccepted() override {
    log("OnAccepted(" + std::to_string(qor::ACCEPTED()) + ")");
    if (acceptedAnswer) {
      if (auto answer = acceptedAnswer(qor::ACCEPTED())) return *answer;
    }
    return WindowController::OnAccepted();
  }
  Outcome OnControlEvent() override {
    log("OnControlEvent(" + std::to_string(qor::EVENT()) + "," + std::to_string(qor::FIELD()) + ")");
    return WindowController::OnControlEvent();
  }
  Outcome OnSelected() override {
    log("OnSelected(" + std::to_string(qor::FIELD()) + ")");
    return WindowController::OnSelected();
  }
  Outcome OnCompleted() override {
    log("OnCompleted");
    return WindowController::OnCompleted();
  }
  Outcome OnCloseRequest() override {
    log("OnCloseRequest");
    if (closeAnswers.empty()) return WindowController::OnCloseRequest();
    const Outcome answer = closeAnswers.front();
    closeAnswers.erase(closeAnswers.begin());
    return answer;
  }
  void Refresh(std::uint8_t force) override {
    log("Refresh(" + std::to_string(force) + ")");
    WindowController::Refresh(force);
  }

  qor::Window window;
  std::function<void(TestWindow&)> registerParts;                      // before the window opens
  std::function<std::optional<Outcome>(int event)> windowEventAnswer;  // replaces the base answer
  std::function<std::optional<Outcome>(qor::ControlId)> acceptedAnswer;
  std::vector<Outcome> closeAnswers;  // answers of the next close requests

 private:
  void log(const std::string& what) { journal_.push_back(what); }
  Journal& journal_;
  std::string resource_;
};

class WindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ =
        &qor::testing::StartHeadlessSession({.stall = std::chrono::milliseconds(2000), .windows = RegisterTestWindows});
  }
  void TearDown() override { qor::testing::EndHeadlessSession(); }

  // Journal entries recorded while the steps between Mark() and the next Mark() ran:
  // Mark() adds a script step that notes where the journal stands.
  void Mark() {
    backend_->run([this] { marks_.push_back(journal_.size()); });
  }
  // The entries between mark `n` and mark `n + 1`.
  Journal Between(std::size_t n) const {
    if (n + 1 >= marks_.size()) return {};
    return Journal(journal_.begin() + static_cast<std::ptrdiff_t>(marks_[n]),
                   journal_.begin() + static_cast<std::ptrdiff_t>(marks_[n + 1]));
  }

  // The entries from mark `n` to the end.
  Journal Since(std::size_t n) const {
    if (n >= marks_.size()) return {};
    return Journal(journal_.begin() + static_cast<std::ptrdiff_t>(marks_[n]), journal_.end());
  }

  qor::HeadlessBackend* backend_ = nullptr;
  Journal journal_;
  std::vector<std::size_t> marks_;
};

}  // namespace quillet::testing
