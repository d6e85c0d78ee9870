/*
 * Turns a file's declaration into column names, column types and key shapes, and builds from them
 * the SQL that creates, indexes, reads and writes its table. The constructor fills the lists and
 * the other methods only walk them. Field and memo names are quoted once, in the constructor,
 * while key columns are kept bare and quoted at each use. Select, insert and update all go through
 * fields, then keys, then memos, so code that binds or reads by position depends on that order.
 */
#include "platform/storage/schema.h"

#include <algorithm>

#include "platform/storage/engine.h"

namespace qor::storage {

Schema::Schema(const FileDecl& decl, bool lowerCase, int declared) {
  auto name = [&](std::string text) {
    if (lowerCase) {
      // Lowers A to Z only, so the names do not depend on the locale.
      for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
  };
  for (const FieldDecl& field : decl.layout.fields()) {
    fieldColumns.push_back(Quoted(name(ColumnNameOf(field.label))));
    const bool text =
        field.type == FieldType::FixedText || field.type == FieldType::CString || field.type == FieldType::PString;
    fieldTypes.emplace_back(text ? "TEXT" : field.type == FieldType::Real ? "REAL" : "INTEGER");
  }
  for (const MemoDecl& memo : decl.memos) memoColumns.push_back(Quoted(name(ColumnNameOf(memo.label))));
  for (int k = 1; k <= static_cast<int>(decl.keys.size()); ++k) {
    keys.push_back(MakeKeyShape(decl, k));
    // Only the column name is lowered; the key's index name stays as MakeKeyShape gave it.
    keys.back().column = name(keys.back().column);
  }
  searchFields = decl.searchFields;
  // A negative count means that every key is declared, and a count too large is cut to the number
  // of keys. With five keys and declared at 3, keys[3] and keys[4] are treated as orders added
  // later.
  declaredKeys = declared < 0 ? keys.size() : std::min(keys.size(), static_cast<std::size_t>(declared));
}

// n counts fields from 1 and must not exceed their number.
std::string Schema::columnOf(int n) const { return Unquoted(fieldColumns[static_cast<std::size_t>(n - 1)]); }

std::string Schema::orderColumnDefinition(const KeyShape& key) {
  // A column added to a table that has rows needs a default; no row keeps it, since the
  // order's values are computed in the same transaction, before its unique index is made.
  return Quoted(key.column) + " BLOB NOT NULL DEFAULT x''";
}

std::string Schema::selectList(bool withMemos) const {
  std::string list = "kvd_id, kvd_version";
  for (const auto& column : fieldColumns) list += ", " + column;
  for (const auto& key : keys) list += ", " + Quoted(key.column);
  if (withMemos) {
    for (const auto& column : memoColumns) list += ", " + column;
  }
  return list;
}

std::vector<std::string> Schema::indexStatements() const {
  std::vector<std::string> statements;
  for (const auto& key : keys) statements.push_back(indexStatement(key));
  return statements;
}

std::string Schema::indexStatement(const KeyShape& key) const {
  // Unique also for keys that allow duplicates: their values end with the record number,
  // so two equal values can only come from damage, which reading in key order would skip.
  return "CREATE UNIQUE INDEX " + Quoted(key.index) + " ON records(" + Quoted(key.column) + ")";
}

std::vector<std::string> Schema::createStatements() const {
  std::string table = "CREATE TABLE records(kvd_id INTEGER PRIMARY KEY, kvd_version INTEGER NOT NULL DEFAULT 1";
  for (std::size_t i = 0; i < fieldColumns.size(); ++i) table += ", " + fieldColumns[i] + " " + fieldTypes[i];
  for (std::size_t k = 0; k < declaredKeys; ++k) table += ", " + Quoted(keys[k].column) + " BLOB NOT NULL";
  for (const auto& column : memoColumns) table += ", " + column + " TEXT";
  // Added orders come last, where a column added to an existing table would also end up.
  for (std::size_t k = declaredKeys; k < keys.size(); ++k) table += ", " + orderColumnDefinition(keys[k]);
  table += ")";
  std::vector<std::string> statements{"CREATE TABLE kvd_declaration(line INTEGER PRIMARY KEY, text TEXT NOT NULL)",
                                      table};
  for (auto& index : indexStatements()) statements.push_back(index);
  return statements;
}

std::string Schema::insertSql(const std::string& table) const {
  std::string columns = "kvd_id, kvd_version";
  std::string values = "?, ?";
  // Extends the column list and the placeholders together, so that they always match in number;
  // the first field is the third parameter.
  auto add = [&](const std::string& column) {
    columns += ", " + column;
    values += ", ?";
  };
  for (const auto& column : fieldColumns) add(column);
  for (const auto& key : keys) add(Quoted(key.column));
  for (const auto& column : memoColumns) add(column);
  return "INSERT INTO " + table + "(" + columns + ") VALUES(" + values + ")";
}

std::string Schema::updateSql(const std::string& table, bool withMemos, bool checkVersion) const {
  std::string sql = "UPDATE " + table + " SET kvd_version = kvd_version + 1";
  // Parameters 1 and 2 belong to the record number and the version, and keep these numbers even
  // when the version is not checked. With two fields, one key and one memo, the fields take ?3 and
  // ?4, the key ?5 and the memo ?6.
  int parameter = 3;
  auto set = [&](const std::string& column) { sql += ", " + column + " = ?" + std::to_string(parameter++); };
  for (const auto& column : fieldColumns) set(column);
  for (const auto& key : keys) set(Quoted(key.column));
  if (withMemos) {
    for (const auto& column : memoColumns) set(column);
  }
  sql += " WHERE kvd_id = ?1";
  // If the record has moved on to another version, no row matches and the update changes nothing,
  // so the caller has to look at the number of rows changed.
  if (checkVersion) sql += " AND kvd_version = ?2";
  return sql;
}

}  // namespace qor::storage
