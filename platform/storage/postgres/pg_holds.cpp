#include "platform/storage/postgres/pg_holds.h"

namespace qor::storage {

namespace {

// The oid and a record number as the two 32-bit keys of an advisory lock. Record numbers
// 2^32 apart share a lock (they are held together, never wrongly granted).
std::int64_t Signed32(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace

bool AdvisoryHolds::ask(const std::string& sql, std::int64_t id, bool& granted) {
  StatementUse lock(connection_.statement(sql));
  if (lock) {
    lock.bindInt(1, Signed32(table_));
    lock.bindInt(2, Signed32(static_cast<std::uint64_t>(id)));
    if (lock.step() == Step::Row) {
      granted = lock.columnInt(0) != 0;
      return true;
    }
  }
  error_ = connection_.failure().message;
  return false;
}

HoldLocks::Result AdvisoryHolds::take(std::int64_t id) {
  bool granted = false;
  if (!ask("SELECT pg_try_advisory_lock(?::int4, ?::int4)", id, granted)) return Result::Failed;
  return granted ? Result::Locked : Result::HeldElsewhere;
}

void AdvisoryHolds::drop(std::int64_t id) {
  bool released = false;
  ask("SELECT pg_advisory_unlock(?::int4, ?::int4)", id, released);
}

void AdvisoryHolds::dropEvery() {
  for (std::int64_t id : mine()) drop(id);
}

std::set<std::int64_t> AdvisoryHolds::forget() {
  std::set<std::int64_t> held = mine();
  const std::uint32_t table = table_;
  table_ = 0;  // not open: nothing is asked of the server
  dropAll();
  table_ = table;
  return held;
}

bool AdvisoryHolds::lockFile(bool exclusive) {
  error_.clear();
  StatementUse lock(connection_.statement(exclusive ? "SELECT pg_try_advisory_lock(?::int8)"
                                                    : "SELECT pg_try_advisory_lock_shared(?::int8)"));
  if (lock) {
    lock.bindInt(1, static_cast<std::int64_t>(table_));
    if (lock.step() == Step::Row) return lock.columnInt(0) != 0;
  }
  error_ = connection_.failure().message;
  return false;
}

}  // namespace qor::storage
