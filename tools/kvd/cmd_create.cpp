// kvd create.
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"

namespace kvd {

int RunCreate(const CreateOptions& options, Console& console) {
  DataFileAccess data(options.file);
  std::string error;
  // With --force the look is skipped and error stays empty, so an existing file goes straight to
  // create.
  if (!options.force && data.exists(error)) {
    return Fail(console, data.shown() + ": already exists (--force replaces it)");
  }
  // exists answers false when it fails too; only the error tells that apart from a missing file.
  if (!error.empty()) return Fail(console, error);
  if (options.force) {
    if (error = data.create(); !error.empty()) return Fail(console, error);
  } else {
    qor::FileIdentity made;
    // existed is tested before the error, so losing that race gives the same message as finding
    // the file at the first look.
    bool existed = false;
    // Another program may make the file between the look above and this.
    if (error = data.createNew(made, existed); existed) {
      return Fail(console, data.shown() + ": already exists (--force replaces it)");
    } else if (!error.empty()) {
      return Fail(console, error);
    }
  }
  console.out << data.shown() << ": created, empty\n";
  return kSuccess;
}

}  // namespace kvd
