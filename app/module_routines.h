// The application's module routines and its start-up descriptor.
//
// The runtime calls each routine with flag 0 before the program's code starts and with
// a non-zero flag when the program ends (platform/ui/startup.h). The routines do not
// depend on one another. Main thread only.
#pragma once

#include "platform/ui/startup.h"

namespace quillet {

// Start: constructs DataFileManager and DataRelations. End: nothing.
void InitDictionaryObjects(int flag);
// Start: the runtime's module initialisation; constructs AppErrors and AppSettings; sets
// the request variables to 0; clears DataRecord field by field through its layout (texts
// blank, numbers 0); binds the DataFile declaration to its driver, KORVANTE. End: nothing.
void InitMainModule(int flag);
// Start: nothing. End: empties FileRegistry.
void InitFileModule(int flag);
// Start: loads the cell editors' chooser window, not shown. End: frees it and empties the
// colour queue (cell_editor_module.h).
void InitCellEditorModule(int flag);

// The descriptor the entry point hands the runtime: the four routines above, in that
// order, and the block of request variables (program_variables.h).
qor::StartupDescriptor ProgramStartupDescriptor();

}  // namespace quillet
