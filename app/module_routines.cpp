/*
 * Supplies start and end routines for the runtime and packs them into a descriptor with the
 * request block. Each routine defined here acts in one phase only, chosen by the flag, and returns
 * without effect in the other.
 */
#include "app/module_routines.h"

#include "app/cell_editor_module.h"
#include "app/data_file.h"
#include "app/dictionary.h"
#include "app/program_objects.h"
#include "app/program_variables.h"
#include "files/file_registry.h"
#include "platform/core/record_layout.h"
#include "platform/storage/driver_registry.h"
#include "resources/window_resources.h"

namespace quillet {

void InitDictionaryObjects(int flag) {
  if (flag != 0) return;
  DataFileManager();
  DataRelations();
}

void InitMainModule(int flag) {
  if (flag != 0) return;
  qor::init();
  AppErrors();
  AppSettings();
  RegisterWindowResources();
  ProgramRequests = ProgramRequestBlock{};
  // The static buffer starts as zero bytes; clearing through the layout gives the texts the blanks
  // they are padded with.
  qor::ClearRecord(DataFile().layout(), &DataRecordBuffer());
  qor::BindDriver(DataFile());
}

void InitFileModule(int flag) {
  if (flag != 0) EmptyFileRegistry();
}

qor::StartupDescriptor ProgramStartupDescriptor() {
  qor::StartupDescriptor descriptor;
  descriptor.modules = {&InitDictionaryObjects, &InitMainModule, &InitFileModule, &InitCellEditorModule};
  // The descriptor carries the block's address, not a copy, so the block has to be static.
  descriptor.programBlock = &ProgramRequests;
  descriptor.programBlockSize = sizeof ProgramRequests;
  return descriptor;
}

}  // namespace quillet
