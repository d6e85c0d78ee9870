// The file's tables as the PostgreSQL engine makes and reads them, shared by its parts
// (pg_open.cpp, pg_schema.cpp, pg_engine.cpp). Internal to the storage library.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "platform/storage/postgres/pg_connection.h"
#include "platform/storage/schema.h"

namespace qor::storage {

// The field folded as UPPER() and the keys that ignore case fold it (collation.h),
// whatever the server's locale: replace() of each character that folds to two (ß as SS),
// then translate() of every other character that folds to another.
std::string FoldedColumn(const std::string& column);

// One column as the table should have it: its name (unquoted) and type.
struct ExpectedColumn {
  std::string name, type;
};
// The columns of the file's table, in the order the driver makes them.
std::vector<ExpectedColumn> ExpectedColumns(const Schema& schema);

// The type oid of a column type the driver makes.
Oid TypeOid(const std::string& type);

// One value of a query with one text parameter; false on failure (on the connection).
bool QueryOne(PgConnection& db, const std::string& sql, const std::string& parameter, std::string& value, bool& null);

}  // namespace qor::storage
