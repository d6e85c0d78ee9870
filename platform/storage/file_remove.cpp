#include "platform/storage/file_remove.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"

namespace qor {

void FILE_REMOVE(File& file) {
  if (storage::StateOf(file).open) {
    storage::SetDriverError("open", file.name() + " is open: close it before removing it");
    return;
  }
  const std::string path = file.name();
  for (const char* journal : storage::kJournalSuffixes) ::unlink((path + journal).c_str());
  ::unlink((path + "-holds").c_str());  // the lock file of holds (hold_locks.h)
  if (::unlink(path.c_str()) != 0) {
    const int code = errno == ENOENT ? err::FileNotFound : err::AccessDenied;
    SetError(code, ErrorTextFor(code), std::to_string(errno), path + ": " + std::strerror(errno));
    return;
  }
  ClearError();
}

}  // namespace qor
