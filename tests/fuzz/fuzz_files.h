// A data file that fuzz targets work on: made once per process in a temporary folder,
// removed when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/data_file.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"
#include "tests/support/temp_folder.h"

namespace fuzzing {

// A folder of its own under the temporary folder, removed at exit (a folder that cannot be
// made ends the process: the exception leaves a static initialiser).
inline std::string WorkFolder() {
  static const qor::testing::TempFolder folder("quillet-fuzz");
  return folder.path().string();
}

// Makes a data file of `records` people at `path` (replacing one) through `file`, whose
// buffer is `record`; leaves it closed.
inline void MakeDataFile(qor::File& file, quillet::DataRecord& record, int records) {
  qor::FILE_CREATE(file);
  qor::FILE_OPEN(file, qor::OpenMode::ReadWriteShared);
  if (qor::ERRCODE() != 0) std::abort();
  const char* names[] = {"Adams", "Baker", "baker", "Clark", "O'Neil", "Zapata"};
  for (int i = 0; i < records; ++i) {
    qor::FILE_CLEAR(file);
    qor::StoreFixed(record.LNAME, sizeof record.LNAME, names[i % 6]);
    qor::StoreFixed(record.FNAME, sizeof record.FNAME, std::to_string(i));
    record.LA_DATE.days = 80000 + i;
    qor::FILE_ADDf(file);
    if (qor::ERRCODE() != 0) std::abort();
  }
  qor::FILE_CLOSE(file);
}

}  // namespace fuzzing
