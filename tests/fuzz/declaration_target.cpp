// Fuzzes the reading of the declaration stored in a file: the input's lines replace the
// stored declaration of a sound data file (written past the driver, as another program
// could), which is then opened, read and checked. Whatever the lines, the open either
// succeeds (they are the declaration) or fails with a message.
#include <sqlite3.h>

#include <string_view>

#include "platform/storage/file_check.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

struct Files {
  quillet::DataRecord record{};
  qor::File file{quillet::DataFileDeclaration(), &record};
  std::string sound = fuzzing::WorkFolder() + "/sound.kvd";
  std::string crafted = fuzzing::WorkFolder() + "/crafted.kvd";
  Files() {
    file.setName(sound);
    fuzzing::MakeDataFile(file, record, 3);
    file.setName(crafted);
  }
};

Files& TheFiles() {
  static Files* files = new Files();  // lives until the process ends
  return *files;
}

void Replace(const std::string& path, std::string_view lines) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  // Nothing here must survive a crash: no syncs, the journal in memory.
  sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; BEGIN; DELETE FROM kvd_declaration",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO kvd_declaration(line, text) VALUES(?, ?)", -1, &insert, nullptr);
  int line = 0;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    sqlite3_bind_int(insert, 1, ++line);
    sqlite3_bind_text(insert, 2, lines.data(), static_cast<int>(end), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Files& files = TheFiles();
  std::error_code error;  // a copy cut short by a signal is tried again
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (std::filesystem::copy_file(files.sound, files.crafted, std::filesystem::copy_options::overwrite_existing,
                                   error))
      break;
  }
  if (error) return 0;
  Replace(files.crafted, std::string_view(reinterpret_cast<const char*>(data), size));
  qor::FILE_OPEN(files.file, qor::OpenMode::ReadShared);
  if (qor::ERRCODE() == 0) {
    qor::FILE_SETk(files.file.key(1));
    qor::FILE_NEXT(files.file);
    qor::FILE_CLOSE(files.file);
  } else if (qor::FILEERRORMSG().empty()) {
    std::abort();  // a refusal always says why
  }
  qor::FILE_CHECK(files.file);
  return 0;
}
