// kvd create.
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"

namespace kvd {

int RunCreate(const CreateOptions& options, Console& console) {
  if (PathExists(options.file) && !options.force) {
    return Fail(console, options.file + ": already exists (--force replaces it)");
  }
  DataFileAccess data(options.file);
  if (options.force) {
    if (auto error = data.create(); !error.empty()) return Fail(console, error);
  } else {
    qor::FileIdentity made;
    bool existed = false;
    // Another program may make the file between the look above and this.
    if (auto error = data.createNew(made, existed); existed) {
      return Fail(console, options.file + ": already exists (--force replaces it)");
    } else if (!error.empty()) {
      return Fail(console, error);
    }
  }
  console.out << options.file << ": created, empty\n";
  return kSuccess;
}

}  // namespace kvd
