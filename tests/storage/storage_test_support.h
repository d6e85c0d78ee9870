// Shared helpers of the storage tests: temporary folders, the test file, raw SQL.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/error_state.h"
#include "platform/core/field_types.h"
#include "platform/core/text.h"
#include "platform/storage/driver_registry.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/transactions.h"
#include "person_file.h"
#include "tests/support/guard_bypass.h"
#include "tests/support/temp_folder.h"

namespace storage_test {

using qor::testing::TempFolder;

// Adds a record and fails the test when the add fails.
#define ADD_PERSON(people, ...) ASSERT_TRUE((people).add(__VA_ARGS__)) << qor::FILEERRORMSG()

// Creates `path` empty and opens it for reading and writing.
inline void CreateAndOpen(PersonFile& people) {
  qor::FILE_CREATE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_OPEN(people.file, 0x42);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
}

// Makes `people` a closed file of `count` records, added in one transaction (each commit
// of its own would wait for the disk).
inline void MakeClosedFile(PersonFile& people, int count) {
  CreateAndOpen(people);
  qor::LOGOUT(2, &people.file);
  for (int i = 0; i < count; ++i) ADD_PERSON(people, "Name" + std::to_string(i % 97), "C", i, std::to_string(i));
  qor::COMMIT();
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_CLOSE(people.file);
}

// Runs one SQL text on a file with SQLite directly (as another tool would).
inline std::string Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = qor::testing::OpenPastTheGuard(path);
  std::string out;
  char* error = nullptr;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* sink, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(sink);
        for (int i = 0; i < columns; ++i) text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
        text += "\n";
        return 0;
      },
      &out, &error);
  if (error) {
    out += std::string("error: ") + error;
    sqlite3_free(error);
  }
  sqlite3_close(db);
  return out;
}

}  // namespace storage_test
