// Reading and writing numbered properties on window state already found (internal to
// the window services). All under the state mutex; EnsureMeasured must have run for
// the sizes a read answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_state.h"

namespace qor::ui {

// `control` null: the window's own property. nullopt: no such property here.
std::optional<std::string> ReadProperty(WindowState& window, ControlState* control, int property, int index);
// A write given as text (numeric properties read its leading number). False when
// nothing was set.
bool WriteProperty(WindowState& window, ControlState* control, int property, int index, std::string_view text);

// The leading decimal number of a text (blanks skipped), 0 when none.
std::int64_t LeadingNumber(std::string_view text);

}  // namespace qor::ui
