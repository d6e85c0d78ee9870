// The program-wide objects that every part of the program reaches: the one error
// manager. It exists from its first use to the end of the program; the start-up code
// sets it up first and tears it down last.
#pragma once

#include "errors/error_manager.h"

namespace quillet {

// AppErrors: the program's one error manager (a ProgramErrors, program_errors.h). Every
// window controller and file manager reports through it. Constructed on first use (before
// any set-up needs it); not thread safe on that first use, so the start-up code touches it
// first on the main thread.
ErrorManager& AppErrors();

}  // namespace quillet
