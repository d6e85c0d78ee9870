// The program's outermost layer: ProgramMain, and RunProgram, the whole program as the
// entry point runs it.
//
// Set-up runs in a fixed order and tear-down in the reverse one: the error manager is
// the first object set up and the last one torn down. Failures are reported by the parts
// concerned through AppErrors; a Halt there ends the process with exit code 1
// (kHaltExitLevel). Nothing here checks a result. Main thread only, with the backend
// chosen already.
#pragma once

namespace quillet {

// The settings file's name: held, never opened.
inline constexpr const char* kSettingsFileName = "Quillet.INI";
// The runtime version the program is built for.
inline constexpr int kRequiredRuntimeVersion = 261;

// Tells the runtime that program code starts; sets up AppErrors, AppSettings
// ("Quillet.INI"); settles the data file (data_file_choice.h: a chooser with --choose;
// cancelled, nothing more is set up and the program ends); sets up the data dictionary;
// runs the browse window (BrowseDataFile, which
// leaves its response in LastResponse); tears the dictionary and AppErrors down again.
void ProgramMain();

// Hands the runtime the start-up descriptor (its start routines run), checks the runtime
// version (a failed check returns at once, silently), runs ProgramMain and closes the
// runtime down (the module routines' end calls run). Answers the exit code the caller
// ends the process with (qor::EndProcess): 0 after the window was closed, 1 when the
// version check failed or the window was closed because the data file could not be read.
int RunProgram();

}  // namespace quillet
