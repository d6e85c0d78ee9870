// The base of the tests that report through an error manager: a fresh headless backend
// whose message boxes are recorded, a clean runtime error state and an error manager with
// the built-in table. The error manager, record-access, view and browse tests build on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/error_manager.h"
#include "platform/core/error_state.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/headless_backend.h"
#include "tests/support/headless_session.h"

namespace quillet {

// The texts of the message boxes `backend` has shown so far, in order.
inline std::vector<std::string> MessageTexts(const qor::HeadlessBackend& backend) {
  std::vector<std::string> texts;
  for (const auto& box : backend.messageBoxes()) texts.push_back(box.request.text);
  return texts;
}

class HeadlessErrorsTest : public ::testing::Test {
 protected:
  // `session`: how each test's headless session starts (its stall timeout, its windows).
  explicit HeadlessErrorsTest(qor::testing::HeadlessSessionOptions session = {}) : session_(session) {}

  void SetUp() override {
    backend_ = &qor::testing::StartHeadlessSession(session_);
    qor::ClearError();
    errors_.Setup();
  }
  void TearDown() override {
    errors_.Teardown();
    qor::ClearError();
  }

  std::vector<qor::MessageBoxRecord> Boxes() const { return backend_->messageBoxes(); }
  // The texts of the message boxes shown so far, in order.
  std::vector<std::string> Messages() const { return MessageTexts(*backend_); }

  qor::HeadlessBackend* backend_ = nullptr;
  ErrorManager errors_;

 private:
  qor::testing::HeadlessSessionOptions session_;
};

}  // namespace quillet
