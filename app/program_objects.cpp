/*
 * Makes the one ProgramErrors and hands it out as its base class.
 */
#include "app/program_objects.h"

#include "app/program_errors.h"

namespace quillet {

ErrorManager& AppErrors() {
  static ProgramErrors errors;
  return errors;
}

}  // namespace quillet
