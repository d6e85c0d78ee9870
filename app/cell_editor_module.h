// What the cell editor module holds for the whole program: the chooser window "Choose
// items and order" (window resource QZEIP, label "$MULTIWINDOW") and a colour queue.
//
// The chooser is loaded when the program starts (InitCellEditorModule, flag 0) and never
// shown; it is freed, and the colour queue emptied, when the program ends. Nothing else
// uses either. Main thread only.
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "platform/ui/windows.h"

namespace quillet {

// A record of the colour queue.
struct ColourEntry {
  std::int32_t COLOR = 0;
  char TEXT[24] = {};
  qor::PStr<25> TEXTKEY;  // at most 24 characters
};

// The chooser window's handle: empty before the start routine and after the end routine.
qor::Window& ChooserWindow();
// The colour queue (constructed on first use, empty).
qor::Queue& ColourQueue();

}  // namespace quillet
