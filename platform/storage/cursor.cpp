#include <algorithm>
#include <variant>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"

namespace qor::storage {
namespace {

using BindValue = std::variant<std::int64_t, std::string>;

// The SQL of one keyset fetch and its parameters. Only identifiers of the declaration go
// into the text; anchor and range values are parameters.
std::string BuildFetch(const FileState& file, const Order& order, const Anchor& anchor, const Range& range,
                       bool sqlForward, bool withMemos, std::vector<BindValue>* binds) {
  const bool byKey = order.key > 0;
  const KeyShape* key = byKey ? &file.schema.keys[static_cast<std::size_t>(order.key - 1)] : nullptr;
  const std::string column = byKey ? Quoted(key->column) : std::string("kvd_id");
  std::string sql = "SELECT " + file.schema.selectList(withMemos) + " FROM " + file.records;
  if (byKey) sql += " INDEXED BY " + Quoted(key->index);
  std::vector<std::string> conditions;
  auto addValue = [&](const std::string& op, BindValue value) {
    conditions.push_back(column + " " + op + " ?");
    if (binds) binds->push_back(std::move(value));
  };
  switch (anchor.kind) {
    case Anchor::Kind::Start: break;
    case Anchor::Kind::Prefix:
      if (sqlForward) {
        addValue(">=", anchor.value);
      } else {
        addValue("<=", PrefixCeiling(anchor.value, FullWidth(*key)));
      }
      break;
    case Anchor::Kind::Row: {
      std::string op = sqlForward ? ">" : "<";
      if (anchor.inclusive) op += "=";
      if (byKey) {
        addValue(op, anchor.value);
      } else {
        addValue(op, anchor.id);
      }
      break;
    }
  }
  if (byKey && range.hasLow) addValue(range.lowInclusive ? ">=" : ">", range.low);
  if (byKey && range.hasHigh) addValue(range.highInclusive ? "<=" : "<", range.high);
  for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
  sql += " ORDER BY " + column + (sqlForward ? "" : " DESC") + " LIMIT ?";
  return sql;
}

}  // namespace

void Cursor::start(Order order, Anchor anchor) {
  order_ = order;
  anchor_ = std::move(anchor);
  batch_.clear();
}

std::string Cursor::fetchSql(const FileState& file, bool sqlForward, bool withMemos) const {
  return BuildFetch(file, order_, anchor_, range_, sqlForward, withMemos, nullptr);
}

int Cursor::fetch(FileState& file, bool forward, int limit, bool memos) {
  const bool sqlForward = forward != order_.reversed;
  std::vector<BindValue> binds;
  std::string sql = BuildFetch(file, order_, anchor_, range_, sqlForward, memos, &binds);
  StatementUse statement(file.conn().statement(sql));
  if (!statement) {
    SetSqliteError(file, file.conn().lastCode());
    return -1;
  }
  int parameter = 1;
  for (const BindValue& value : binds) {
    if (const auto* id = std::get_if<std::int64_t>(&value)) {
      statement.bindInt(parameter++, *id);
    } else {
      statement.bindBlob(parameter++, std::get<std::string>(value));
    }
  }
  statement.bindInt(parameter, limit);
  int rc;
  while ((rc = statement.step()) == SQLITE_ROW) {
    batch_.emplace_back();
    ReadRow(file, statement.get(), memos, batch_.back());
  }
  if (rc != SQLITE_DONE) {
    batch_.clear();
    file.conn().fail(rc);
    SetSqliteError(file, rc);
    return -1;
  }
  batchForward_ = forward;
  batchMemos_ = memos;
  batchGeneration_ = file.generation;
  batchTime_ = std::chrono::steady_clock::now();
  return 0;
}

int Cursor::read(FileState& file, bool forward, int readAhead, bool memos, Row& row) {
  const bool usable = !batch_.empty() && batchForward_ == forward && batchGeneration_ == file.generation &&
                      (batchMemos_ || !memos) && std::chrono::steady_clock::now() - batchTime_ < timeout_;
  if (!usable) {
    batch_.clear();
    if (int rc = fetch(file, forward, std::max(1, readAhead), memos); rc != 0) return rc;
    if (batch_.empty()) return 33;
  }
  row = std::move(batch_.front());
  batch_.pop_front();
  passed(row);
  return 0;
}

void Cursor::passed(const Row& row) {
  anchor_.kind = Anchor::Kind::Row;
  anchor_.inclusive = false;
  anchor_.id = row.id;
  if (order_.key > 0) anchor_.value = row.keys[static_cast<std::size_t>(order_.key - 1)];
}

}  // namespace qor::storage
