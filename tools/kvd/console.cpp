#include "tools/kvd/console.h"

namespace kvd {

int Fail(Console& console, const std::string& message) {
  console.err << "kvd: " << message << '\n' << std::flush;
  return kFailure;
}

}  // namespace kvd
