// Shared set-up of the error manager tests: the headless base (a fresh backend, a clean
// runtime error state and a manager with the built-in table), plus further tables on demand.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <string_view>
#include <vector>

#include "errors/error_manager.h"
#include "errors/error_table.h"
#include "platform/core/error_state.h"
#include "platform/core/field_types.h"
#include "platform/core/text.h"
#include "platform/ui/dialogs.h"
#include "tests/support/headless_errors_test.h"

namespace quillet {

// The rows of the built-in table; a table loaded after it starts at the next position.
inline constexpr int kBuiltInRows = 40;

class ErrorManagerTest : public HeadlessErrorsTest {
 protected:
  // Packs `rows` and loads them after what is loaded already; the bytes live as long as
  // the fixture.
  void LoadRows(std::initializer_list<ErrorRow> rows) {
    tables_.push_back(PackErrorRows(std::vector<ErrorRow>(rows)));
    errors_.LoadTable(tables_.back());
  }

  // The runtime's error state as a failed call leaves it, captured by the manager.
  void FailWith(int code, std::string_view text, std::string_view driverCode = {},
                std::string_view driverMessage = {}) {
    qor::SetError(code, text, driverCode, driverMessage);
    errors_.CaptureState();
  }

  static void Store(ErrorContextText& field, std::string_view value) {
    qor::StoreCString(field.bytes, sizeof field.bytes, value);
  }

  qor::MessageBoxRecord OnlyBox() const {
    const auto boxes = Boxes();
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? qor::MessageBoxRecord{} : boxes.back();
  }

  std::list<std::vector<std::uint8_t>> tables_;  // stable addresses: entries point into them
};

}  // namespace quillet
