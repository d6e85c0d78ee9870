// Where a test's data files live, on either engine of the keyed-file driver: a temporary
// folder (SQLite), or a database of the test's own on the test server (PostgreSQL,
// pg_server.h); raw SQL on them as other tools would run it; and the parameter of suites
// that run on both engines.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/storage/engine.h"
#include "tests/support/guard_bypass.h"
#include "tests/support/pg_server.h"
#include "tests/support/temp_folder.h"

namespace qor::testing {

using Engine = qor::storage::Engine::Kind;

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

// The suites that run on both engines are parameterised by the engine:
//   class Views : public EngineTest {...};  TEST_P(Views, ...) {...}  ON_BOTH_ENGINES(Views);
inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}
#define ON_BOTH_ENGINES(Suite)                                                                                \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                    \
                           ::testing::Values(qor::testing::Engine::Sqlite, qor::testing::Engine::Postgresql), \
                           qor::testing::EngineName)
// The suites of what only one engine has (a file on this machine, a file on a server).
#define ON_SQLITE_ONLY(Suite) \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(qor::testing::Engine::Sqlite), qor::testing::EngineName)
#define ON_SERVER_ONLY(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(qor::testing::Engine::Postgresql), \
                           qor::testing::EngineName)

// Where a test's files live: a temporary folder for SQLite, a database of the test's own
// on the test server for PostgreSQL.
class Place {
 public:
  explicit Place(Engine engine) : engine_(engine) {
    if (engine == Engine::Postgresql) database_ = std::make_unique<qor::testing::TestDatabase>();
  }
  Engine engine() const { return engine_; }
  bool onServer() const { return engine_ == Engine::Postgresql; }
  // The name of file `name` there: a path, or the URI of the file on the server (as `user`).
  std::string file(const std::string& name, const std::string& user = "quillet") const {
    return onServer() ? database_->uri(name, user) : folder_.file(name);
  }
  // Runs `sql` on the file `name` as another tool would, `{records}` standing for the
  // file's table: rows as "value|value\n" ("NULL" for none); "error: ..." on failure.
  std::string sql(const std::string& name, std::string sql) const {
    const std::string table = onServer() ? qor::storage::Quoted(name) : std::string("records");
    for (std::size_t at = sql.find("{records}"); at != std::string::npos; at = sql.find("{records}", at)) {
      sql.replace(at, 9, table);
    }
    return onServer() ? database_->sql(sql) : Sql(folder_.file(name), sql);
  }
  // "ok\n" when the engine finds the file's storage sound: SQLite's integrity check, or
  // amcheck's check of every index of the file's table with all its records.
  std::string integrity(const std::string& name) const {
    if (!onServer()) return Sql(folder_.file(name), "PRAGMA integrity_check");
    const std::string checked =
        database_->sql("SELECT bt_index_check(i.indexrelid, true) FROM pg_index i WHERE i.indrelid = to_regclass('" +
                       qor::storage::Quoted(name) + "')");
    return checked.rfind("error:", 0) == 0 ? checked : "ok\n";
  }
  const TempFolder& folder() const { return folder_; }
  qor::testing::TestDatabase& database() const { return *database_; }

 private:
  Engine engine_;
  TempFolder folder_;
  std::unique_ptr<qor::testing::TestDatabase> database_;
};

// A test on one of the engines (the suite's parameter).
class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  Place place{GetParam()};
  bool onServer() const { return place.onServer(); }
};

}  // namespace qor::testing
