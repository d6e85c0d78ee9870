/*
 * Frames the browse window in two layers: RunProgram starts and closes the runtime, and inside it
 * ProgramMain sets up and tears down the objects the window needs.
 */
#include "app/program_main.h"

#include "app/browse_data_file.h"
#include "app/data_file_choice.h"
#include "app/dictionary.h"
#include "app/module_routines.h"
#include "app/program_objects.h"
#include "app/program_variables.h"
#include "errors/error_manager.h"
#include "platform/ui/startup.h"

namespace quillet {

void ProgramMain() {
  qor::code();
  AppErrors().Setup();
  AppSettings().Setup(kSettingsFileName);
  // A cancelled chooser skips the dictionary and the window, but AppErrors is still torn down.
  if (SettleDataFile()) {
    // Needs AppErrors set up already, because the dictionary hands it to the file manager.
    SetupDictionary();
    BrowseDataFile();
    TeardownDictionary();
  }
  AppErrors().Teardown();
}

int RunProgram() {
  qor::sysinit(ProgramStartupDescriptor());
  if (qor::checkversion(kRequiredRuntimeVersion, 0, 0) == 0) return kHaltExitLevel;
  ProgramMain();
  qor::CloseDown();
  return BrowseEndedByFailure() ? kHaltExitLevel : 0;
}

}  // namespace quillet
