#include "app/program_objects.h"

namespace quillet {

ErrorManager& AppErrors() {
  static ErrorManager errors;
  return errors;
}

}  // namespace quillet
