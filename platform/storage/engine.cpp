/*
 * Holds the parts of the storage seam that do not depend on the engine: session numbers, rollback
 * of unfinished transactions, the set of held records, identifier quoting and the choice of engine
 * by file name. WriteGuard and HoldLocks keep their state here and leave the work itself to the
 * connection or to virtual calls.
 */
#include "platform/storage/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/storage/file_impl.h"
#include "platform/storage/file_name.h"
#include "platform/storage/postgres/pg_engine.h"
#include "platform/storage/sqlite/sqlite_engine.h"

namespace qor::storage {
namespace {

// Counting starts at 1 because 0 is what a connection holds before its first session.
std::atomic<std::uint64_t> nextSession{1};

}  // namespace

void Connection::beginSession() { session_ = nextSession++; }

Connection& Engine::reading(FileState& state) { return state.conn(); }

WriteGuard::~WriteGuard() {
  rollback();
  if (closing_) db_.close();
}

bool WriteGuard::begin(const std::string& begin) {
  begun_ = db_.exec(begin);
  return begun_;
}

bool WriteGuard::commit() {
  // After a failed COMMIT begun_ stays true, so the guard's destructor still rolls back.
  if (!db_.exec("COMMIT")) return false;
  begun_ = false;
  return true;
}

void WriteGuard::rollback() {
  if (!begun_) return;
  begun_ = false;
  if (!db_.isOpen()) return;  // closing rolled it back
  // Copied, not referenced, because running ROLLBACK may overwrite the connection's failure.
  const EngineFailure failure = db_.failure();
  db_.exec("ROLLBACK");
  db_.setFailure(failure.code, failure.message, failure.runtimeCode);
}

HoldLocks::Result HoldLocks::lock(std::int64_t id) {
  if (!isOpen()) return Result::Failed;
  // Repeated locks are not counted: after two calls for one record a single unlock() drops it.
  if (mine_.count(id)) return Result::Locked;
  const Result result = take(id);
  if (result == Result::Locked) mine_.insert(id);
  return result;
}

void HoldLocks::unlock(std::int64_t id) {
  if (!isOpen() || !mine_.erase(id)) return;
  drop(id);
}

bool HoldLocks::holds(std::int64_t id) const { return mine_.count(id) != 0; }

bool HoldLocks::lockFileWaiting(bool exclusive, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  auto pause = std::chrono::milliseconds(10);
  // The lock is tried at least once, even with 0 milliseconds. Pauses double from 10 up to 200 and
  // the last is cut to the time left: with 50, tries come at about 0, 10, 30 and 50.
  while (!lockFile(exclusive)) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(200));
  }
  return true;
}

void HoldLocks::dropAll() {
  if (!mine_.empty() && isOpen()) dropEvery();
  mine_.clear();
}

std::string Quoted(std::string_view identifier) {
  std::string quoted;
  quoted.reserve(identifier.size() + 2);
  quoted += '"';
  for (char c : identifier) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

std::string Unquoted(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"') return std::string(quoted);
  std::string name;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    name += quoted[i];
    // Skips the second quote of a doubled pair, so "a""b" gives a"b.
    if (quoted[i] == '"') ++i;
  }
  return name;
}

Engine::Kind EngineKindFor(std::string_view name) {
  return IsServerFileName(name) ? Engine::Kind::Postgresql : Engine::Kind::Sqlite;
}

std::unique_ptr<Engine> MakeEngine(std::string_view name) {
  return EngineKindFor(name) == Engine::Kind::Postgresql ? MakePgEngine() : MakeSqliteEngine();
}

}  // namespace qor::storage
