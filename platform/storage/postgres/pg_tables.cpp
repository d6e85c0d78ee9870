/*
 * Builds the SQL expression that folds a column's case, the list of columns a table should have
 * with their types, and runs queries for a single value. ExpectedColumns and TypeOid share one set
 * of type names. TypeOid answers bytea for a name it does not know, so a new type has to be added
 * to both.
 */
#include "platform/storage/postgres/pg_tables.h"

#include "platform/core/collation.h"
#include "platform/core/text.h"

namespace qor::storage {

std::string FoldedColumn(const std::string& column) {
  std::string folded = column, from, to;
  // Starts at 1 because a PostgreSQL text cannot hold a NUL.
  for (int c = 1; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const std::string_view fold = SortFoldOf(byte);
    if (fold.size() == 1 && static_cast<unsigned char>(fold[0]) == byte) continue;
    if (fold.size() == 1) {
      // from and to grow by one character each, because translate() pairs them by position.
      from += static_cast<char>(byte);
      to += fold[0];
    } else {
      folded = "replace(" + folded + ", '" + Cp1252ToUtf8(std::string(1, static_cast<char>(byte))) + "', '" +
               std::string(fold) + "')";
    }
  }
  return "translate(" + folded + ", '" + Cp1252ToUtf8(from) + "', '" + Cp1252ToUtf8(to) + "')";
}

std::vector<ExpectedColumn> ExpectedColumns(const Schema& schema) {
  std::vector<ExpectedColumn> columns{{"kvd_id", "bigint"}, {"kvd_version", "bigint"}};
  for (std::size_t i = 0; i < schema.fieldColumns.size(); ++i) {
    const std::string& type = schema.fieldTypes[i];
    columns.push_back({Unquoted(schema.fieldColumns[i]), type == "TEXT"   ? "text"
                                                         : type == "REAL" ? "double precision"
                                                                          : "bigint"});
  }
  // Declared keys stand before the memos and added orders after them, the sequence
  // Schema::createStatements uses too.
  for (std::size_t k = 0; k < schema.declaredKeys; ++k) columns.push_back({schema.keys[k].column, "bytea"});
  for (const std::string& memo : schema.memoColumns) columns.push_back({Unquoted(memo), "text"});
  // The columns of declared orders, added to the table after it was made.
  for (std::size_t k = schema.declaredKeys; k < schema.keys.size(); ++k)
    columns.push_back({schema.keys[k].column, "bytea"});
  return columns;
}

Oid TypeOid(const std::string& type) {
  if (type == "bigint") return kInt8Oid;
  if (type == "text") return kTextOid;
  if (type == "double precision") return kFloat8Oid;
  return kByteaOid;
}

bool QueryOne(PgConnection& db, const std::string& sql, const std::string& parameter, std::string& value, bool& null) {
  StatementUse query(db.statement(sql));
  if (!query) return false;
  query.bindText(1, parameter);
  const Step step = query.step();
  if (step == Step::Failed) return false;
  // No row and a NULL value look the same to the caller: null is set, value is empty and the
  // result is still true.
  null = step == Step::Done || query->kind(0) == ColumnKind::Null;
  value = null ? std::string() : std::string(query.columnBytes(0));
  return true;
}

}  // namespace qor::storage
