/*
 * Loads the chooser window and builds the colour queue at start, then frees the window and empties
 * the queue at the end; both are function statics made on first use.
 */
#include "app/cell_editor_module.h"

#include "app/module_routines.h"
#include "platform/core/record_layout.h"
#include "resources/window_resources.h"

namespace quillet {

namespace {
constexpr const char* kChooserLabel = "$MULTIWINDOW";
}

qor::Window& ChooserWindow() {
  static qor::Window window;
  return window;
}

qor::Queue& ColourQueue() {
  // Static because the queue is given its address and outlives this call.
  static ColourEntry buffer;
  static qor::Queue queue(qor::RecordLayout::Of<ColourEntry>()
                              .add("COLOR", &ColourEntry::COLOR)
                              .add("TEXT", &ColourEntry::TEXT)
                              .add("TEXTKEY", &ColourEntry::TEXTKEY),
                          &buffer);
  return queue;
}

void InitCellEditorModule(int flag) {
  // Zero means start, any other value means end.
  if (flag == 0) {
    // Registered first, since pwopen is given the resource by name.
    qor::RegisterWindowResource(ChooserWindowResource());
    ColourQueue();
    qor::pwopen(ChooserWindow(), kChooserWindow, kChooserLabel);
    return;
  }
  qor::freewindow(ChooserWindow());
  qor::FREEqueue(ColourQueue());
}

}  // namespace quillet
