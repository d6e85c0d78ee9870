/*
 * Builds the guard triggers and connection settings of a data file, and compares a file's schema
 * with what its declaration calls for. Guards is the one source of trigger names and SQL, so
 * creating, dropping and checking them agree. CheckSchema gathers the expected objects in a map,
 * walks sqlite_schema against it, turns to CheckColumns when the text of the records table
 * differs, and last reports what it did not meet. Findings go to the caller's list; the return
 * value tells only whether the schema could be read.
 */
#include "platform/storage/sqlite/sqlite_guard.h"

#include <map>
#include <set>
#include <utility>

#include "platform/core/text.h"
#include "platform/storage/sqlite/sqlite_db.h"
#include "platform/storage/sqlite/sqlite_search.h"

namespace qor::storage {
namespace {

// Part of each trigger's SQL, which CheckSchema compares character for character: a changed
// wording makes the guards of existing files count as not as made. An apostrophe here would end
// the SQL literal.
constexpr const char* kGuardMessage =
    "this data file is written only through its KORVANTE driver (kvd, Quillet): a change made "
    "otherwise would put its keys out of step with its records";

// The guarded tables and the writes refused on them, with the trigger names.
constexpr const char* kGuarded[][2] = {{"records", "records"}, {"kvd_declaration", "declaration"}};
constexpr const char* kWrites[] = {"INSERT", "UPDATE", "DELETE"};

// Each guard trigger: its name and the statement that makes it.
std::vector<std::pair<std::string, std::string>> Guards() {
  std::vector<std::pair<std::string, std::string>> guards;
  for (const auto& [table, name] : kGuarded) {
    for (const char* write : kWrites) {
      const std::string trigger = std::string("kvd_guard_") + name + "_" + Lower(write);
      // ABORT undoes the refused statement but leaves the other program's transaction open. The
      // first name built is kvd_guard_records_insert.
      guards.emplace_back(trigger, "CREATE TRIGGER " + trigger + " BEFORE " + write + " ON " + table +
                                       " BEGIN SELECT RAISE(ABORT, '" + kGuardMessage + "'); END");
    }
  }
  return guards;
}

// SQLite's pointer lasts only until the statement steps on or is finalized, so callers copy it
// into a string at once. A NULL, such as the sql of an automatic index, reads as empty.
const char* TextOf(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? text : "";
}

// SQLite's own tables, which its commands (ANALYZE) make in any database.
bool SqlitesOwn(const std::string& type, const std::string& name) {
  return type == "table" && (name == "sqlite_stat1" || name == "sqlite_stat4" || name == "sqlite_sequence");
}

// The columns the records table must have, in order: name and declared type.
std::vector<std::pair<std::string, std::string>> DeclaredColumns(const Schema& schema) {
  std::vector<std::pair<std::string, std::string>> columns{{"kvd_id", "INTEGER"}, {"kvd_version", "INTEGER"}};
  for (std::size_t i = 0; i < schema.fieldColumns.size(); ++i) {
    columns.emplace_back(Unquoted(schema.fieldColumns[i]), schema.fieldTypes[i]);
  }
  for (std::size_t k = 0; k < schema.declaredKeys; ++k) columns.emplace_back(schema.keys[k].column, "BLOB");
  for (const std::string& memo : schema.memoColumns) columns.emplace_back(Unquoted(memo), "TEXT");
  // Keys past declaredKeys stand after the memos. With two fields, one declared key, one memo and
  // one further key the order is kvd_id, kvd_version, both fields, first key, memo, second key.
  for (std::size_t k = schema.declaredKeys; k < schema.keys.size(); ++k)
    columns.emplace_back(schema.keys[k].column, "BLOB");
  return columns;
}

void CheckColumns(sqlite3* db, const Schema& schema, std::vector<SchemaProblem>& problems) {
  std::vector<std::pair<std::string, std::string>> found;
  sqlite3_stmt* info = nullptr;
  // table_xinfo, unlike table_info, also lists hidden and generated columns, so an added one of
  // that kind shows too.
  if (sqlite3_prepare_v2(db, "PRAGMA table_xinfo(records)", -1, &info, nullptr) == SQLITE_OK) {
    while (sqlite3_step(info) == SQLITE_ROW) found.emplace_back(TextOf(info, 1), Upper(TextOf(info, 2)));
  }
  sqlite3_finalize(info);
  const auto declared = DeclaredColumns(schema);
  std::set<std::string> foundNames, declaredNames;
  for (const auto& column : found) foundNames.insert(Upper(column.first));
  for (const auto& column : declared) declaredNames.insert(Upper(column.first));
  std::size_t before = problems.size();
  for (const auto& [name, type] : declared) {
    if (!foundNames.count(Upper(name))) problems.push_back({false, "the records table has no column " + name});
  }
  for (const auto& [name, type] : found) {
    if (!declaredNames.count(Upper(name)))
      problems.push_back({false, "the records table has a column " + name + " that is not declared"});
  }
  // The comparison by position below indexes both lists with one counter, which needs the same
  // names on both sides. A missing or extra column would also shift those after it and report them
  // wrongly.
  if (problems.size() != before) return;
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (Upper(found[i].first) != Upper(declared[i].first) || found[i].second != declared[i].second) {
      problems.push_back({false, "column " + found[i].first + " of the records table is not as declared (" +
                                     declared[i].first + " " + declared[i].second + " in that place)"});
      // One misplaced column displaces others, so only the first is named.
      return;
    }
  }
}

}  // namespace

int HardenConnection(sqlite3* db) {
  const int settings[][2] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                             {SQLITE_DBCONFIG_DQS_DML, 0},        {SQLITE_DBCONFIG_DQS_DDL, 0},
                             {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, {SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
  for (const auto& [option, value] : settings) {
    // Stops at the first setting SQLite refuses; those before it stay applied.
    if (int rc = sqlite3_db_config(db, option, value, nullptr); rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

std::vector<std::string> GuardStatements() {
  std::vector<std::string> statements;
  for (auto& [name, sql] : Guards()) statements.push_back(sql);
  return statements;
}

std::vector<std::string> DropGuardStatements() {
  std::vector<std::string> statements;
  // IF EXISTS lets this run on a file that has lost some or all of its guards.
  for (auto& [name, sql] : Guards()) statements.push_back("DROP TRIGGER IF EXISTS " + name);
  return statements;
}

bool CheckSchema(sqlite3* db, const Schema& schema, std::vector<SchemaProblem>& problems, std::string& failure,
                 std::vector<int>* searchFields) {
  // What the driver makes: name -> (type, SQL text, repairable when not as made).
  struct Made {
    std::string type, sql;
    bool repairable;
  };
  std::map<std::string, Made> made;
  // Relies on createStatements giving the declaration table first and the records table second.
  const std::vector<std::string> tables = schema.createStatements();
  made["kvd_declaration"] = {"table", tables[0], false};
  made["records"] = {"table", tables[1], false};
  const std::vector<std::string> indexes = schema.indexStatements();
  // indexStatements must run parallel to schema.keys, as one counter pairs each name with its SQL.
  for (std::size_t k = 0; k < schema.keys.size(); ++k) made[schema.keys[k].index] = {"index", indexes[k], true};
  for (auto& [name, sql] : Guards()) made[name] = {"trigger", sql, true};
  std::vector<int> searched;
  if (!FindSearchFields(db, schema, searched, failure)) return false;
  // Search tables are expected only for fields that have one in the file, so a field without one
  // is no problem, while a lost shadow table is.
  for (int field : searched) {
    for (const auto& [name, sql] : SearchObjects(schema.columnOf(field))) made[name] = {"table", sql, true};
  }
  if (searchFields) *searchFields = searched;

  sqlite3_stmt* list = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY rowid", -1, &list, nullptr) !=
      SQLITE_OK) {
    failure = sqlite3_errmsg(db);
    sqlite3_finalize(list);
    return false;
  }
  std::set<std::string> seen;
  int rc;
  while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
    const std::string type = TextOf(list, 0), name = TextOf(list, 1), sql = TextOf(list, 2);
    auto ours = made.find(name);
    // A known name under another type counts as foreign and is not marked seen: a view called
    // records is reported here and again below as a missing table.
    if (ours == made.end() || ours->second.type != type) {
      if (SqlitesOwn(type, name)) continue;
      problems.push_back({false, "the file holds " + (type == "index" ? std::string("an index") : "a " + type) + " \"" +
                                     name + "\" that its driver did not make (another program changed it)"});
      continue;
    }
    seen.insert(name);
    if (sql == ours->second.sql) continue;
    if (name == "records") {
      const std::size_t before = problems.size();
      CheckColumns(db, schema, problems);
      // The columns agree but the text does not, as with an added constraint, so a general problem
      // is still reported.
      if (problems.size() == before) problems.push_back({false, "the records table is not as its driver made it"});
    } else {
      problems.push_back({ours->second.repairable, "the " + type + " \"" + name + "\" is not as its driver made it"});
    }
  }
  // After a failed step the list is incomplete, and the pass below would call unread objects
  // missing. The message is taken before finalize can change it.
  if (rc != SQLITE_DONE) {
    failure = sqlite3_errmsg(db);
    sqlite3_finalize(list);
    return false;
  }
  sqlite3_finalize(list);
  for (const auto& [name, object] : made) {
    if (seen.count(name)) continue;
    // A missing index gives repairable but not readable, since INDEXED BY fails without the index
    // it names; a missing guard gives both.
    problems.push_back(
        {object.repairable, "the file has no " + object.type + " \"" + name + "\"", object.type != "index"});
  }
  return true;
}

}  // namespace qor::storage
