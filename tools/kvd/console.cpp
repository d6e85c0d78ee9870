#include "tools/kvd/console.h"

#include "platform/core/text.h"

namespace kvd {

int Fail(Console& console, const std::string& message) {
  // Messages carry texts from files (names, declarations): shown, never obeyed.
  console.err << "kvd: " << qor::EscapeControls(message) << '\n' << std::flush;
  return kFailure;
}

}  // namespace kvd
