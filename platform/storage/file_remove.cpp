#include "platform/storage/file_remove.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"

namespace qor {

void FILE_REMOVE(File& file) {
  if (!storage::EnsureClosed(storage::StateOf(file), "removing it")) return;
  const std::string path = file.name();
  for (const char* journal : storage::kJournalSuffixes) ::unlink((path + journal).c_str());
  ::unlink(storage::HoldLocks::PathFor(path).c_str());
  if (::unlink(path.c_str()) != 0) {
    const int code = errno == ENOENT ? err::FileNotFound : err::AccessDenied;
    storage::SetDriverError(std::to_string(errno), path + ": " + std::strerror(errno), code);
    return;
  }
  ClearError();
}

}  // namespace qor
