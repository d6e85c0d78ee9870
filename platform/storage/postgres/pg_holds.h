// Holds of records between stations on a file on a server: advisory locks of the file's own
// connection, keyed by the table's oid and the record number, so they die with their
// holder's connection; the file-wide lock of a sharing mode is a shared or exclusive
// advisory lock on the oid. Internal to the storage library.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/storage/engine.h"
#include "platform/storage/postgres/pg_connection.h"

namespace qor::storage {

// Holds as advisory locks of one connection.
class AdvisoryHolds final : public HoldLocks {
 public:
  explicit AdvisoryHolds(PgConnection& connection) : connection_(connection) {}
  // The table whose records are locked (its oid), once the file is open.
  void setTable(std::uint32_t oid) { table_ = oid; }
  bool isOpen() const override { return connection_.isOpen() && table_ != 0; }
  bool lockFile(bool exclusive) override;
  // The records held, forgotten without a word to the server (whose connection is lost).
  std::set<std::int64_t> forget();

 protected:
  Result take(std::int64_t id) override;
  void drop(std::int64_t id) override;
  void dropEvery() override;

 private:
  // Runs a lock call whose one result is true or false; false also on failure (error_ says why).
  bool ask(const std::string& sql, std::int64_t id, bool& granted);
  PgConnection& connection_;
  std::uint32_t table_ = 0;
};

}  // namespace qor::storage
