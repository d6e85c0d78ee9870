// Shared helpers of the storage tests: the test file, the fixture of a suite on either
// engine (tests/support/engine_place.h), query plans and statement counts.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "person_file.h"
#include "platform/core/error_state.h"
#include "platform/core/field_types.h"
#include "platform/core/text.h"
#include "platform/storage/driver_registry.h"
#include "platform/storage/engine.h"
#include "platform/storage/file.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/postgres/pg_engine.h"
#include "platform/storage/sqlite/sqlite_engine.h"
#include "platform/storage/transactions.h"
#include "tests/support/engine_place.h"

namespace storage_test {

using qor::testing::Engine;
using qor::testing::EngineName;
using qor::testing::EngineTest;
using qor::testing::Place;
using qor::testing::Sql;
using qor::testing::TempFolder;

// Adds a record and fails the test when the add fails.
#define ADD_PERSON(people, ...) ASSERT_TRUE((people).add(__VA_ARGS__)) << qor::FILEERRORMSG()

// Creates `path` empty and opens it for reading and writing.
inline void CreateAndOpen(PersonFile& people) {
  qor::FILE_CREATE(people.file);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  qor::FILE_OPEN(people.file, qor::OpenMode::ReadWriteShared);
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

// The plan the file's engine makes of `sql`, one of the driver's reading statements, on
// the file's own connection: SQLite's EXPLAIN QUERY PLAN details, or PostgreSQL's EXPLAIN
// of the generic plan it keeps for a prepared statement (the one it uses once the
// statement has run a few times), its parameters taken from `blobs` when they are given
// (else 20). "error: ..." when it cannot be made.
inline std::string QueryPlan(qor::File& file, const std::string& sql, const std::vector<std::string>& blobs) {
  qor::storage::FileState& state = qor::storage::StateOf(file);
  std::string details;
  if (state.engine->kind() == Engine::Sqlite) {
    sqlite3_stmt* plan = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(qor::storage::SqliteOwn(state).handle(), explain.c_str(), -1, &plan, nullptr) != SQLITE_OK) {
      return "error: " + explain;
    }
    while (sqlite3_step(plan) == SQLITE_ROW) details += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    sqlite3_finalize(plan);
    return details;
  }
  int count = 0;
  const std::string numbered = qor::storage::NumberedParameters(sql, count);
  std::string values;
  for (int i = 0; i < count; ++i) {
    const std::size_t n = static_cast<std::size_t>(i);
    values +=
        (i ? ", " : "") + (n < blobs.size() ? "'\\x" + qor::storage::ToHex(blobs[n]) + "'::bytea" : std::string("20"));
  }
  PGconn* conn = qor::storage::PgEngineOf(state).connection().handle();
  auto run = [&](const std::string& text) {
    PGresult* result = PQexec(conn, text.c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK) {
      details += std::string("error: ") + PQresultErrorMessage(result);
    } else {
      for (int row = 0; row < PQntuples(result); ++row) details += std::string(PQgetvalue(result, row, 0)) + "\n";
    }
    PQclear(result);
  };
  run("PREPARE kvd_plan AS " + numbered);
  run("SET plan_cache_mode = force_generic_plan");
  run("EXPLAIN EXECUTE kvd_plan" + (count ? "(" + values + ")" : std::string()));
  run("RESET plan_cache_mode");
  run("DEALLOCATE kvd_plan");
  return details;
}

// Counts, while it lives, the statements the file's own connection runs whose SQL holds
// every one of `parts`.
class StatementCounter {
 public:
  StatementCounter(qor::File& file, std::vector<std::string> parts)
      : connection_(qor::storage::StateOf(file).own()), parts_(std::move(parts)) {
    connection_.setTrace([this](std::string_view sql) {
      for (const std::string& part : parts_) {
        if (sql.find(part) == std::string_view::npos) return;
      }
      ++count_;
    });
  }
  ~StatementCounter() { connection_.setTrace({}); }
  StatementCounter(const StatementCounter&) = delete;
  StatementCounter& operator=(const StatementCounter&) = delete;
  int count() const { return count_; }

 private:
  qor::storage::Connection& connection_;
  std::vector<std::string> parts_;
  int count_ = 0;
};

// Whether `plan` (QueryPlan) reads through an index with one seek and no sort of its own.
inline ::testing::AssertionResult SeeksThroughAnIndex(Engine engine, const std::string& plan) {
  const bool seeks =
      engine == Engine::Sqlite
          ? plan.find("SEARCH") != std::string::npos && plan.find(" INDEX ") != std::string::npos &&
                plan.find("TEMP B-TREE") == std::string::npos
          : (plan.find("Index Scan") != std::string::npos || plan.find("Index Only Scan") != std::string::npos) &&
                plan.find("Sort") == std::string::npos && plan.find("Seq Scan") == std::string::npos;
  if (seeks) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no single index seek in the plan: " << plan;
}

// The last call failed with `code`, its message holding `message`.
inline void ExpectError(int code, const std::string& message) {
  EXPECT_EQ(qor::ERRCODE(), code) << qor::FILEERRORMSG();
  EXPECT_NE(qor::FILEERRORMSG().find(message), std::string::npos) << qor::FILEERRORMSG() << " wanted " << message;
}

// Leaves beside the file at `path` the journal of a change whose writer died: a process
// runs `update` with a cache too small to hold the change (so the file itself is
// written) and ends without committing.
inline void LeaveHotJournal(const std::string& path, const std::string& update) {
  const pid_t writer = ::fork();
  if (writer == 0) {
    sqlite3* db = qor::testing::OpenPastTheGuard(path);
    sqlite3_exec(db, ("PRAGMA cache_size = 1; BEGIN; " + update).c_str(), nullptr, nullptr, nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
}

}  // namespace storage_test
