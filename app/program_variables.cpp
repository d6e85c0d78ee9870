/*
 * Defines the request block and the settings object, made on first call.
 */
#include "app/program_variables.h"

namespace quillet {

ProgramRequestBlock ProgramRequests;

IniManager& AppSettings() {
  static IniManager settings;
  return settings;
}

}  // namespace quillet
