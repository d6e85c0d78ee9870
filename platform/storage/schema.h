// The SQL shape of one declaration: its table, columns, key columns and indexes, and the
// statements the driver runs on it. Every identifier comes from the validated declaration
// (labels of [A-Za-z0-9_:], quoted); every value is a bound parameter. Internal to the
// storage library.
//
// Table "records": kvd_id (the record number, INTEGER PRIMARY KEY), kvd_version (bumped by
// every write, for watched reads), one column per field named by the label without its
// prefix, one BLOB column per key (key_codec.h) and one TEXT column per memo part.
// Table "kvd_declaration": the format line (file_format.h), then the declaration's canonical
// text, one row per line. (The names of the columns and the select, insert and update
// statements serve every engine; the statements that make the tables are SQLite's,
// postgres/pg_engine.h has PostgreSQL's.)
#pragma once

#include <string>
#include <vector>

#include "platform/storage/file_decl.h"
#include "platform/storage/key_codec.h"

namespace qor::storage {

inline constexpr int kApplicationId = 0x4B564431;  // "KVD1" in the database header

struct Schema {
  Schema() = default;
  // With `lowerCase` every column's name is in lower case (a server folds unquoted names
  // so, and SQL that names the columns without quotes then reads the same on both engines).
  // The first `declaredKeys` keys are the declaration's (all when negative); the others
  // are orders declared in the file (declared_orders.h), whose columns the driver added
  // to the table after it was made, so they come last in it.
  explicit Schema(const FileDecl& decl, bool lowerCase = false, int declaredKeys = -1);

  std::vector<std::string> fieldColumns;  // quoted
  std::vector<std::string> fieldTypes;    // TEXT, INTEGER or REAL
  std::vector<std::string> memoColumns;   // quoted
  std::vector<KeyShape> keys;
  // The fields (1-based) the file's search index covers (search_index.h): those of the
  // declaration until a file is opened, made, checked or rebuilt, then the file's own.
  std::vector<int> searchFields;
  // The unquoted column of field n (1-based).
  std::string columnOf(int n) const;
  std::size_t declaredKeys = 0;  // keys[0..declaredKeys) are the declaration's

  // Result columns of every read: 0 kvd_id, 1 kvd_version, then the fields, the keys,
  // and (with memos) the memo parts.
  int firstFieldColumn() const { return 2; }
  int firstKeyColumn() const { return 2 + static_cast<int>(fieldColumns.size()); }
  int firstMemoColumn() const { return firstKeyColumn() + static_cast<int>(keys.size()); }
  std::string selectList(bool withMemos) const;

  // The definition of a declared order's column as the driver adds it to the table.
  static std::string orderColumnDefinition(const KeyShape& key);
  // The declaration's table, the records table (as the driver made it and added the
  // columns of declared orders to it), then the key indexes; no data.
  std::vector<std::string> createStatements() const;
  std::vector<std::string> indexStatements() const;  // CREATE UNIQUE INDEX of every key
  std::string indexStatement(const KeyShape& key) const;
  // INSERT into `table` of every column; parameters in the order of the select list
  // (memos included).
  std::string insertSql(const std::string& table) const;
  // UPDATE of fields, keys (and memos) of record ?1 in `table`; with checkVersion also
  // kvd_version = ?2. Field parameters start at 3.
  std::string updateSql(const std::string& table, bool withMemos, bool checkVersion) const;
};

}  // namespace qor::storage
