// The file's tables as the PostgreSQL engine makes and reads them, shared by its parts
// (pg_open.cpp, pg_schema.cpp, pg_engine.cpp). Internal to the storage library.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "platform/storage/postgres/pg_connection.h"
#include "platform/storage/schema.h"

namespace qor::storage {

// The field folded to capitals as the runtime folds them, whatever the server's locale:
// translate() of every letter of the character set that has a capital.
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
