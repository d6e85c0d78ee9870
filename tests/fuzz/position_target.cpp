// Fuzzes the position texts: the input is a position, handed to every call that takes
// one (FILE_RESETk, FILE_RESETf, FILE_REGETk, FILE_REGETf) on an open data file, each
// followed by reads in both directions.
#include <string_view>

#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

struct OpenFile {
  quillet::DataRecord record{};
  qor::File file{quillet::DataFileDeclaration(), &record};
  OpenFile() {
    file.setName(fuzzing::WorkFolder() + "/positions.kvd");
    fuzzing::MakeDataFile(file, record, 12);
    qor::FILE_OPEN(file, qor::OpenMode::ReadShared);
    if (qor::ERRCODE() != 0) std::abort();
  }
};

OpenFile& TheFile() {
  static OpenFile* open = new OpenFile();  // lives until the process ends
  return *open;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheFile();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view position(reinterpret_cast<const char*>(data), size);
  qor::File& file = TheFile().file;
  qor::Key& key = file.key(1);
  qor::FILE_RESETk(key, position);
  qor::FILE_NEXT(file);
  qor::FILE_PREV(file);
  qor::FILE_RESETf(file, position);
  qor::FILE_PREV(file);
  qor::FILE_REGETk(key, position);
  qor::FILE_REGETf(file, position);
  if (qor::ERRCODE() == 0) {
    // A record read back names itself: its own position places at it again.
    const std::string again = qor::FILE_POSITIONk(key);
    qor::FILE_RESETk(key, again);
    qor::FILE_NEXT(file);
    if (qor::ERRCODE() != 0) std::abort();
  }
  return 0;
}
