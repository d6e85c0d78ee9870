#include "platform/storage/file_remove.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/error_state.h"
#include "platform/storage/file_health.h"
#include "platform/storage/file_impl.h"

namespace qor {
namespace {

void RemoveFiles(const std::string& path) {
  for (const char* journal : storage::kJournalSuffixes) ::unlink((path + journal).c_str());
  ::unlink(storage::HoldLocks::PathFor(path).c_str());
  if (::unlink(path.c_str()) != 0) {
    const int code = errno == ENOENT ? err::FileNotFound : err::AccessDenied;
    storage::SetDriverError(std::to_string(errno), path + ": " + std::strerror(errno), code);
    return;
  }
  ClearError();
}

}  // namespace

void FILE_REMOVE(File& file) {
  if (!storage::EnsureClosed(storage::StateOf(file), "removing it")) return;
  RemoveFiles(file.name());
}

void FILE_REMOVE_UNCHANGED(File& file, const FileIdentity& made) {
  if (!storage::EnsureClosed(storage::StateOf(file), "removing it")) return;
  const std::string path = file.name();
  storage::HoldLocks sharing;
  if (!sharing.open(path) || !sharing.lockFile(true)) {
    storage::SetDriverError("in use", path + " is in use by another station: it stays");
    return;
  }
  if (storage::IdentityOf(path) != made) {
    storage::SetDriverError("changed", path + " was written to by another station meanwhile: it stays");
    return;
  }
  // Removed while the exclusive lock is held: a station that opened the name meanwhile
  // finds, once it has its sharing lock, that the name is gone (FILE_OPEN checks).
  RemoveFiles(path);
}

}  // namespace qor
