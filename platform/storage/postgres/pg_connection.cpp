/*
 * Talks to a PostgreSQL server through libpq for a storage layer built on statements with
 * parameters, nested savepoints and rows added in bulk. A statement is sent at its first step(),
 * waited for in awaitResult() and judged by checkResult(); failWith() turns a failure into an
 * SQLSTATE, a runtime code and a text with the secrets masked. Single rows are gathered and sent
 * by COPY, and both step() and exec() send them first so that what runs next sees them. All of it
 * shares one libpq connection, so an answer must be read to its end before the next command goes
 * out.
 */
#include "platform/storage/postgres/pg_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/core/busy.h"
#include "platform/core/error_state.h"

namespace qor::storage {
namespace {

// Deferred rows are sent once they take this many bytes.
constexpr std::size_t kDeferredBytes = 4u << 20;

// How long a wait for a statement's answer lasts between two looks at StillBusy.
constexpr int kAnswerWaitMs = 10;

// The savepoint that lets a cancelled statement leave its transaction usable.
constexpr const char* kCancellableSavepoint = "kvd_cancellable";

// Reads the first size bytes as an unsigned number, highest byte first: 01 02 gives 258. The cast
// keeps a byte above 7F from being sign-extended where char is signed. The caller sees to it that
// size bytes are there.
std::uint64_t BigEndian(const char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Writes the low size bytes of value, highest first, and drops what lies above them: 258 in 4
// bytes becomes 00 00 01 02.
void AppendBigEndian(std::string& out, std::uint64_t value, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The server's binary float8 is the IEEE 754 bit pattern in network order, so 1.0 becomes 3F F0
// and six zero bytes.
std::string RealBytes(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::string bytes;
  AppendBigEndian(bytes, bits, 8);
  return bytes;
}

// Any size other than 4 is read as 8 bytes, so this is only for values of the two float column
// types.
double RealOf(const char* bytes, int size) {
  if (size == 4) {
    const auto bits = static_cast<std::uint32_t>(BigEndian(bytes, 4));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  const std::uint64_t bits = BigEndian(bytes, 8);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// libpq's multi-line message as one line, without the trailing newline.
std::string OneLine(std::string_view text) {
  std::string line;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      // Line breaks and tabs before the first text leave no space; a run of them later counts as
      // one.
      space = !line.empty();
      continue;
    }
    if (space && c != ' ') line += ' ';
    space = false;
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool IsSqlstate(std::string_view text) {
  if (text.size() != 5) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

// A connection's failure message in libpq's verbose form ("...failed: FATAL:  3D000:
// database "x" does not exist\nLOCATION: ..."): its SQLSTATE, and the message without it
// and without the location lines.
void SplitVerbose(std::string_view text, std::string& sqlstate, std::string& message) {
  std::string kept;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("LOCATION:", 0) == 0) continue;
    kept.append(line).append("\n");
  }
  // The SQLSTATE stands after the severity: ":  XXXXX: ".
  for (std::size_t at = kept.find(":  "); at != std::string::npos; at = kept.find(":  ", at + 1)) {
    std::string_view code = std::string_view(kept).substr(at + 3, 5);
    // The compare cannot start past the end of the text: IsSqlstate has already found five
    // characters after at + 3.
    if (IsSqlstate(code) && kept.compare(at + 8, 2, ": ") == 0) {
      sqlstate.assign(code);
      // Seven characters go, the code with its colon and space: "FATAL:  3D000: database" becomes
      // "FATAL:  database".
      kept.erase(at + 3, 7);
      break;
    }
  }
  message = OneLine(kept);
}

// Whether the answer to `sql` decides what is stored: a COMMIT, or a write outside a
// transaction block (which commits by itself). When the connection is lost while it runs,
// the change may have been made or not.
bool DecidesWhatIsStored(std::string_view sql, bool inTransactionBlock) {
  if (sql == "COMMIT") return true;
  // Inside a block nothing is kept before COMMIT, so a write cut off there is known to be undone.
  if (inTransactionBlock) return false;
  for (std::string_view write : {"INSERT", "UPDATE", "DELETE", "COPY"}) {
    if (sql.substr(0, write.size()) == write) return true;
  }
  return false;
}

// Notices (a DROP ... IF EXISTS that found nothing, for example) are not the user's.
void IgnoreNotice(void*, const char*) {}

}  // namespace

// The full codes and the class 28 are looked at from the narrowest meaning down; an unlisted or
// empty SQLSTATE ends as DriverError. For example, 28P01 gives AccessDenied by its first two
// characters.
int RuntimeCodeOfSqlstate(std::string_view sqlstate) {
  if (sqlstate == "23505") return err::DuplicateKey;
  if (sqlstate == "42501" || sqlstate == "25006" || sqlstate.substr(0, 2) == "28") return err::AccessDenied;
  if (sqlstate == "3D000" || sqlstate == "42P01") return err::FileNotFound;
  if (sqlstate == "XX002") return err::InvalidKeyFile;
  return err::DriverError;
}

// Rewrites ? and ?N as PostgreSQL's $N. A bare ? takes the number after the highest so far, so "a
// = ? AND b = ?1 AND c = ?" becomes $1, $1 and $2. With used given, entry N - 1 tells whether $N
// occurs in the text.
std::string NumberedParameters(std::string_view sql, int& parameters, std::vector<bool>* used) {
  std::string out;
  out.reserve(sql.size() + 16);
  int highest = 0;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A question mark within a literal or a quoted name is text, not a parameter, and is copied as
    // it is.
    if (quote) {
      out += c;
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      continue;
    }
    if (c != '?') {
      out += c;
      continue;
    }
    std::size_t end = i + 1;
    while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
    const int number =
        end > i + 1 ? static_cast<int>(std::strtol(std::string(sql.substr(i + 1, end - i - 1)).c_str(), nullptr, 10))
                    : highest + 1;
    highest = std::max(highest, number);
    if (used) {
      if (used->size() < static_cast<std::size_t>(number)) used->resize(static_cast<std::size_t>(number), false);
      (*used)[static_cast<std::size_t>(number - 1)] = true;
    }
    out += '$' + std::to_string(number);
    // The loop's own ++i then moves to the first character after the digits.
    i = end - 1;
  }
  // This is the highest number, not how many places were found: "?3" alone gives 3, with the first
  // two marked unused.
  parameters = highest;
  return out;
}

// ---- Statements ----

PgStatement::PgStatement(PgConnection& connection, std::string name, std::string sql, std::string numbered,
                         std::vector<Oid> types)
    : connection_(connection),
      name_(std::move(name)),
      sql_(std::move(sql)),
      numbered_(std::move(numbered)),
      types_(std::move(types)),
      planEachRun_(numbered_.find(" LIKE $") != std::string::npos),
      values_(types_.size()),
      given_(types_.size(), false),
      formats_(types_.size(), 0) {}

PgStatement::~PgStatement() { PQclear(result_); }

// Positions count from 1, and one outside the statement's parameters is ignored. The format is
// libpq's: 0 for text, 1 for binary.
void PgStatement::set(int n, std::string value, int format) {
  if (n < 1 || n > static_cast<int>(values_.size())) return;
  const auto at = static_cast<std::size_t>(n - 1);
  values_[at] = std::move(value);
  formats_[at] = format;
  given_[at] = true;
}

// Only the flag is cleared; the old bytes may stay in values_, because step() passes a null
// pointer for a value not given.
void PgStatement::bindNull(int n) {
  if (n >= 1 && n <= static_cast<int>(given_.size())) given_[static_cast<std::size_t>(n - 1)] = false;
}
// Sent as decimal text, so the server reads it as whatever type it inferred for the parameter, be
// it smallint or bigint. A binary value would have to match that type's exact width.
void PgStatement::bindInt(int n, std::int64_t value) { set(n, std::to_string(value), 0); }
void PgStatement::bindReal(int n, double value) { set(n, RealBytes(value), 1); }
void PgStatement::bindText(int n, std::string_view utf8) { set(n, std::string(utf8), 0); }
void PgStatement::bindBlob(int n, std::string_view bytes) { set(n, std::string(bytes), 1); }

// Runs the statement when it holds no result, and otherwise only moves to the next row of the
// result, which is already in memory. Running it again, or with other values, therefore takes a
// reset() first.
Step PgStatement::step() {
  texts_.clear();
  if (!result_) {
    // Rows still waiting for COPY must reach the server first, or this statement would not see
    // them.
    if (!connection_.sendDeferred()) return Step::Failed;
    connection_.traced(sql_);
    // Lives to the end of this block, so that awaitResult() and failWith() below both see the
    // mark.
    const PgConnection::Stake stake(connection_, sql_);
    const std::size_t count = values_.size();
    std::vector<const char*> values(count);
    std::vector<int> lengths(count);
    for (std::size_t i = 0; i < count; ++i) {
      values[i] = given_[i] ? values_[i].data() : nullptr;
      lengths[i] = static_cast<int>(values_[i].size());
    }
    // The first run parses, plans and runs it in one round trip; one that runs again is
    // prepared then, and planned once for all its runs. A LIKE pattern given as a value is
    // planned for its value at every run: whether a trigram index helps depends on the
    // pattern (a text no record holds is answered by the index at once, while a plan made
    // for any pattern walks the key's index through every record).
    PGconn* conn = connection_.handle();
    PGresult* result = nullptr;
    // The first run finds runs_ at 0 and goes out unprepared; the second prepares, and later ones
    // find prepared_ set.
    if (runs_++ != 0 && !prepared_ && !planEachRun_) {
      PGresult* prepared = nullptr;
      if (PQsendPrepare(conn, name_.c_str(), numbered_.c_str(), static_cast<int>(count), types_.data()))
        prepared = connection_.awaitResult(true);
      // On failure checkResult() has already freed the result, so there is nothing to clear on
      // this path.
      if (!connection_.checkResult(prepared)) return Step::Failed;
      PQclear(prepared);
      prepared_ = true;
    }
    // Taken right before the statement, so that rolling back to it undoes this statement and
    // nothing earlier in the transaction.
    const bool savepoint = connection_.beginCancellable();
    const bool sent = prepared_ ? PQsendQueryPrepared(conn, name_.c_str(), static_cast<int>(count), values.data(),
                                                      lengths.data(), formats_.data(), 1)
                                : PQsendQueryParams(conn, numbered_.c_str(), static_cast<int>(count), types_.data(),
                                                    values.data(), lengths.data(), formats_.data(), 1);
    if (sent) result = connection_.awaitResult(true);
    // The result is judged before endCancellable() sends commands of its own, since the failure
    // text may have to come from the connection's latest message.
    const bool ran = connection_.checkResult(result);
    connection_.endCancellable(savepoint);
    if (!ran) return Step::Failed;
    result_ = result;
    row_ = -1;
  }
  // With two rows, row_ goes from -1 to 0 and 1, then rests at 2, so further calls keep answering
  // Done. A command without rows is Done at once.
  if (row_ + 1 >= PQntuples(result_)) {
    row_ = PQntuples(result_);
    return Step::Done;
  }
  ++row_;
  return Step::Row;
}

ColumnKind PgStatement::kind(int column) const {
  if (!result_ || PQgetisnull(result_, row_, column)) return ColumnKind::Null;
  switch (PQftype(result_, column)) {
    case kBoolOid:
    case kInt8Oid:
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid: return ColumnKind::Integer;
    case kFloat4Oid:
    case kFloat8Oid: return ColumnKind::Real;
    case kByteaOid: return ColumnKind::Blob;
    default: return ColumnKind::Text;
  }
}

// Results are asked for in binary, so each type is decoded at its own width. Going through the
// signed type of that width restores the sign: FF FF FF FF in an int4 column is -1, while an oid
// stays unsigned. A NULL reads as 0, and a real loses its fraction.
std::int64_t PgStatement::columnInt(int column) const {
  if (!result_ || PQgetisnull(result_, row_, column)) return 0;
  const char* value = PQgetvalue(result_, row_, column);
  const int size = PQgetlength(result_, row_, column);
  switch (PQftype(result_, column)) {
    case kInt8Oid: return static_cast<std::int64_t>(BigEndian(value, 8));
    case kInt4Oid: return static_cast<std::int32_t>(BigEndian(value, 4));
    case kInt2Oid: return static_cast<std::int16_t>(BigEndian(value, 2));
    case kOidOid: return static_cast<std::uint32_t>(BigEndian(value, 4));
    case kBoolOid: return size > 0 && value[0] != 0;
    case kFloat4Oid:
    case kFloat8Oid: return static_cast<std::int64_t>(RealOf(value, size));
    default: return std::strtoll(value, nullptr, 10);  // a text, as the number it starts with
  }
}

double PgStatement::columnReal(int column) const {
  if (!result_ || PQgetisnull(result_, row_, column)) return 0;
  switch (PQftype(result_, column)) {
    case kFloat4Oid:
    case kFloat8Oid: return RealOf(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    case kInt8Oid:
    case kInt4Oid:
    case kInt2Oid:
    case kOidOid:
    case kBoolOid: return static_cast<double>(columnInt(column));
    default: return std::strtod(PQgetvalue(result_, row_, column), nullptr);
  }
}

// Text and blobs are views into the result, which lasts until reset(). Numbers are written out
// into texts_, which step() clears as well, so a view of a number must be used before the next
// step. A NULL gives an empty view; kind() tells the two apart.
std::string_view PgStatement::columnBytes(int column) const {
  if (!result_ || PQgetisnull(result_, row_, column)) return {};
  switch (kind(column)) {
    case ColumnKind::Integer: return texts_.emplace_back(std::to_string(columnInt(column)));
    case ColumnKind::Real: {
      char text[32];
      // Seventeen significant digits are enough to read the same double back; the price is that
      // 0.1 shows as 0.10000000000000001.
      std::snprintf(text, sizeof text, "%.17g", columnReal(column));
      return texts_.emplace_back(text);
    }
    default: return {PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column))};
  }
}

// PQcmdTuples gives an empty string for a command that counts no rows, which reads as 0 here.
std::int64_t PgStatement::changes() const { return result_ ? std::strtoll(PQcmdTuples(result_), nullptr, 10) : 0; }

// Makes the next step() run the statement anew. The values are forgotten too: a parameter not
// bound again is sent as NULL.
void PgStatement::reset() {
  PQclear(result_);
  result_ = nullptr;
  row_ = -1;
  std::fill(given_.begin(), given_.end(), false);
  texts_.clear();
}

// ---- COPY rows ----

PgCopyRows::PgCopyRows(std::string table, std::vector<std::string> columns)
    : table_(std::move(table)),
      columns_(std::move(columns)),
      fields_(columns_.size()),
      given_(columns_.size(), false) {}

void PgCopyRows::bindNull(int n) {
  if (n >= 1 && n <= static_cast<int>(given_.size())) given_[static_cast<std::size_t>(n - 1)] = false;
}
// Eight bytes whatever the value, as binary COPY converts nothing: the column has to be a bigint.
// A position outside the columns is ignored.
void PgCopyRows::bindInt(int n, std::int64_t value) {
  if (n < 1 || n > static_cast<int>(fields_.size())) return;
  std::string& field = fields_[static_cast<std::size_t>(n - 1)];
  field.clear();
  AppendBigEndian(field, static_cast<std::uint64_t>(value), 8);
  given_[static_cast<std::size_t>(n - 1)] = true;
}
void PgCopyRows::bindReal(int n, double value) { bindBlob(n, RealBytes(value)); }
void PgCopyRows::bindText(int n, std::string_view utf8) { bindBlob(n, utf8); }
void PgCopyRows::bindBlob(int n, std::string_view bytes) {
  if (n < 1 || n > static_cast<int>(fields_.size())) return;
  fields_[static_cast<std::size_t>(n - 1)].assign(bytes);
  given_[static_cast<std::size_t>(n - 1)] = true;
}

// Appends the row in COPY's binary form: a two-byte field count, then a four-byte length and the
// bytes of each field. A one-column row holding "ab" is 00 01, 00 00 00 02, 61 62. The flags are
// cleared on the way, so a column not bound in the next row is NULL there.
void PgCopyRows::endRow() {
  AppendBigEndian(data_, fields_.size(), 2);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!given_[i]) {
      AppendBigEndian(data_, 0xFFFFFFFFu, 4);  // NULL
    } else {
      AppendBigEndian(data_, fields_[i].size(), 4);
      data_ += fields_[i];
    }
    given_[i] = false;
  }
  ++rows_;
}

// Sends the gathered rows as one COPY, in three parts: the command, the whole stream, and the
// server's verdict. The stream is built in memory, and data_ is emptied before the verdict is
// known, so rows the server refuses are not sent a second time by a later call.
bool PgCopyRows::send(PgConnection& connection) {
  PGconn* conn = connection.handle();
  std::string list;
  for (std::size_t i = 0; i < columns_.size(); ++i) list += (i ? ", " : "") + columns_[i];
  PGresult* start = PQexec(conn, ("COPY " + table_ + "(" + list + ") FROM STDIN (FORMAT binary)").c_str());
  if (!start || PQresultStatus(start) != PGRES_COPY_IN) return connection.failWith(start);
  PQclear(start);
  static const char kHeader[] = "PGCOPY\n\377\r\n";
  std::string stream(kHeader, sizeof kHeader);  // with its closing zero byte
  AppendBigEndian(stream, 0, 4);                // flags
  AppendBigEndian(stream, 0, 4);                // header extension
  stream += data_;
  // It stands where the next row's field count would be; read as a signed 16-bit number it is -1.
  AppendBigEndian(stream, 0xFFFF, 2);  // the end of the rows
  const std::size_t rows = rows_;
  data_.clear();
  rows_ = 0;
  const bool sent = PQputCopyData(conn, stream.data(), static_cast<int>(stream.size())) == 1;
  // Ending with an error text makes the server fail the COPY, so a stream cut short stores
  // nothing.
  PQputCopyEnd(conn, sent ? nullptr : "the rows could not be sent");
  // The first result carries the verdict. The loop at the end reads on to null, without which
  // libpq would take no further command.
  PGresult* end = PQgetResult(conn);
  bool copied = end && PQresultStatus(end) == PGRES_COMMAND_OK;
  if (!copied) {
    connection.failWith(end);
  } else {
    // A trigger of another program may have swallowed rows: COPY counts those it stored.
    const std::string stored = PQcmdTuples(end);
    PQclear(end);
    // With 1000 rows sent and "998" stored, the call fails although the server reports success.
    // The 998 are not undone here; that is left to the caller's rollback.
    if (stored != std::to_string(rows)) {
      copied = false;
      connection.setFailure("not stored", "the server stored " + stored + " of the " + std::to_string(rows) +
                                              " records sent (another program's trigger on the file took the rest)");
    }
  }
  while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
  return copied;
}

namespace {

// Gathers rows in a buffer of its own, apart from the connection's deferred rows, and sends it
// each time it reaches kDeferredBytes. A false from add() can therefore concern rows added long
// before.
class PgBulkInsert final : public BulkInsert {
 public:
  PgBulkInsert(PgConnection& connection, const std::string& table, const std::vector<std::string>& columns)
      : connection_(connection), rows_(table, columns) {}
  ValueSink& row() override { return rows_; }
  bool add() override {
    rows_.endRow();
    return rows_.bytes() < kDeferredBytes || rows_.send(connection_);
  }
  // The rows below the limit wait for this call.
  bool finish() override { return rows_.rows() == 0 || rows_.send(connection_); }

 private:
  PgConnection& connection_;
  PgCopyRows rows_;
};

}  // namespace

// ---- The connection ----

PgConnection::~PgConnection() { close(); }

// Decided before the statement goes out: once the connection is lost, libpq can no longer tell
// whether a transaction block was open. The destructor takes the mark back, so it covers a single
// statement.
PgConnection::Stake::Stake(PgConnection& connection, std::string_view sql) : connection_(connection) {
  connection_.atStake_ = connection_.conn_ && PQstatus(connection_.conn_) == CONNECTION_OK &&
                         DecidesWhatIsStored(sql, connection_.inTransactionBlock());
}

PgConnection::Stake::~Stake() { connection_.atStake_ = false; }

// Drives libpq's non-blocking connect up to a deadline, then runs the session's setup. On any
// failure the connection is closed again and the reason is left as the recorded failure.
bool PgConnection::open(const std::string& uri, const std::vector<std::string>& secrets, int timeoutSeconds,
                        const std::string& setup, const char* sessionAttrs, bool listen) {
  close();
  // Kept before anything can fail, since withoutPassword() needs them for the messages of the
  // connection attempt itself.
  secrets_ = secrets;
  const std::string timeout = std::to_string(std::max(2, timeoutSeconds));
  const std::string idle = std::to_string(std::max(5, timeoutSeconds));
  // Keywords before dbname are defaults the URI may override; those after it are the
  // driver's own (its texts are UTF-8).
  const char* keywords[] = {"connect_timeout",
                            "fallback_application_name",
                            "keepalives",
                            "keepalives_idle",
                            "keepalives_interval",
                            "keepalives_count",
                            "dbname",
                            "client_encoding",
                            sessionAttrs ? "target_session_attrs" : nullptr,
                            nullptr};
  // The URI goes in as dbname, and the final 1 in the call below tells libpq to expand it. When
  // sessionAttrs is null its keyword is null too, which simply ends the list there.
  const char* values[] = {timeout.c_str(), "quillet", "1",          idle.c_str(), "2", "3",
                          uri.c_str(),     "UTF8",    sessionAttrs, nullptr};
  conn_ = PQconnectStartParams(keywords, values, 1);
  if (!conn_) {
    setFailure({}, "out of memory");
    return false;
  }
  PQsetNoticeProcessor(conn_, &IgnoreNotice, nullptr);
  // Verbose messages carry the SQLSTATE of a server's refusal (no such database, login
  // refused, ...), which libpq gives no other way during a connection.
  PQsetErrorVerbosity(conn_, PQERRORS_VERBOSE);
  // libpq leaves connect_timeout to the caller in a non-blocking connect, so the loop has to keep
  // it. PQconninfo gives the value in effect, which the URI may have set; a 0 or 1 there becomes
  // 2.
  int seconds = std::max(2, timeoutSeconds);
  if (PQconninfoOption* options = PQconninfo(conn_)) {
    for (PQconninfoOption* option = options; option->keyword; ++option) {
      if (std::strcmp(option->keyword, "connect_timeout") == 0 && option->val)
        seconds = std::max(2, static_cast<int>(std::strtol(option->val, nullptr, 10)));
    }
    PQconninfoFree(options);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // libpq asks that the first wait after the start be one for writing, before PQconnectPoll is
  // called at all.
  PostgresPollingStatusType polling = PQstatus(conn_) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // The socket is asked for in every round, because libpq may change to another one while it
    // connects, for example on trying the next host.
    pollfd ready{PQsocket(conn_), static_cast<short>(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    polling = PQconnectPoll(conn_);
  }
  if (polling != PGRES_POLLING_OK) {
    std::string sqlstate, message;
    // Only a failed attempt has a message from libpq. When the loop gave up by itself, the
    // SQLSTATE stays empty and the runtime code becomes DriverError.
    if (polling == PGRES_POLLING_FAILED) {
      SplitVerbose(PQerrorMessage(conn_), sqlstate, message);
      // The server asked for a password that libpq found nowhere: a refused login.
      if (sqlstate.empty() && PQconnectionNeedsPassword(conn_)) sqlstate = "28P01";
      // No server reached (libpq's own failure): sqlclient_unable_to_establish_sqlconnection.
      if (sqlstate.empty()) sqlstate = "08001";
    } else {
      message = "no answer from the server within " + std::to_string(seconds) + " seconds";
    }
    PQfinish(conn_);
    conn_ = nullptr;
    setFailure(sqlstate, withoutPassword(message), RuntimeCodeOfSqlstate(sqlstate));
    return false;
  }
  PQsetErrorVerbosity(conn_, PQERRORS_DEFAULT);
  beginSession();
  setFailure({}, {}, err::NoError);
  const std::string listening = listen ? std::string("LISTEN ") + kChangeChannel : std::string();
  // Both go out as one query text, such as "setup; LISTEN channel", and are left out when empty;
  // with neither, nothing is sent.
  const std::string session = setup.empty() ? listening : listening.empty() ? setup : setup + "; " + listening;
  if (!session.empty() && !exec(session)) {
    const EngineFailure failure = this->failure();
    close();
    setFailure(failure.code, failure.message, failure.runtimeCode);
    return false;
  }
  return true;
}

void PgConnection::failClosed() {
  if (closedBecause_.message.empty()) {
    setFailure({}, "file is not open");
  } else {
    setFailure(closedBecause_.code, closedBecause_.message, closedBecause_.runtimeCode);
  }
}

void PgConnection::closeBecause(const EngineFailure& reason) {
  close();
  // Stored after close(), which clears the reason of an earlier closing.
  closedBecause_ = reason;
}

// Looks without sending a query or waiting: the poll has a timeout of 0. A true answer means only
// that no end of the session has been noticed so far.
bool PgConnection::alive() {
  // What arrived meanwhile is read: a server that ended the session sends its reason
  // first, then closes, so reading goes on while there is more (a few times at most).
  for (int reads = 0; conn_ && PQstatus(conn_) == CONNECTION_OK && reads < 4; ++reads) {
    pollfd ready{PQsocket(conn_), POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) break;
    PQconsumeInput(conn_);
  }
  return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

// The server reports this setting by itself, so no query is needed. One that does not report it
// counts as no standby.
bool PgConnection::onStandby() const {
  const char* standby = conn_ ? PQparameterStatus(conn_, "in_hot_standby") : nullptr;
  return standby && std::strcmp(standby, "on") == 0;
}

// Ends everything tied to the session. Pointers handed out by statement() are dead afterwards, and
// deferred rows not yet sent are dropped. secrets_ stays, so later messages can still be masked.
void PgConnection::close() {
  closedBecause_ = {};
  statements_.clear();
  deferred_.reset();
  frames_.clear();
  foreignChanges_.clear();
  dropped_.clear();
  rowsSentByCopy_ = 0;
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
}

std::string PgConnection::withoutPassword(std::string text) const {
  for (const std::string& secret : secrets_) {
    // An empty text is found at every position, so the loop below would never end.
    if (secret.empty()) continue;
    // The search goes on behind the three stars just written; otherwise a secret that is itself
    // "*" would be found in its own replacement for ever.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "***");
    }
  }
  return text;
}

// Takes over the result and frees it, so callers must not touch it again; null is accepted. It
// returns false throughout, which lets a caller pass the failure on in one return.
bool PgConnection::failWith(PGresult* result) {
  std::string sqlstate, message;
  if (result) {
    if (const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE)) sqlstate = code;
    if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) message = primary;
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
      message += std::string(" (") + detail + ")";
    PQclear(result);
  }
  if (message.empty() && conn_) message = OneLine(PQerrorMessage(conn_));
  // query_canceled after this connection asked for it: the work was told to stop.
  if (sqlstate == "57014" && cancelSent_ && BusyStopAsked()) {
    setFailure(kCancelledCode, "the server's statement was cancelled");
    return false;
  }
  if (message.empty()) message = "the server gave no answer";
  // libpq's own failures carry no SQLSTATE; a lost connection is connection_failure, or,
  // while a statement that decides what is stored ran, transaction_resolution_unknown.
  if (sqlstate.empty() && (!conn_ || PQstatus(conn_) == CONNECTION_BAD)) {
    sqlstate = "08006";
    if (atStake_) {
      sqlstate = kOutcomeUnknown;
      message += "; the outcome is unknown: the server may have made the change";
    }
  }
  setFailure(sqlstate, withoutPassword(message), RuntimeCodeOfSqlstate(sqlstate));
  return false;
}

// Waits in short polls until libpq has an answer, asking the server to cancel if that is wanted
// and allowed, then collects the results. The caller owns what is returned, which is null if
// nothing came.
PGresult* PgConnection::awaitResult(bool mayStop) {
  // Cleared here and not at the end, because failWith() looks at it after this call to recognise a
  // cancellation that was asked for.
  cancelSent_ = false;
  {
    const BusyUncounted uncounted;  // the server says nothing of how far it got
    while (PQisBusy(conn_)) {
      // StillBusy() stands first so that it is called in each round, even when a stop is ruled
      // out. A statement at stake is left to finish, as cancelling it could leave its outcome in
      // doubt.
      if (StillBusy() && mayStop && !atStake_ && !cancelSent_ && BusyCanStop()) {
        if (PGcancel* cancel = PQgetCancel(conn_)) {
          char error[256];
          // Success means only that the request was sent. The statement may still end normally, so
          // the wait goes on.
          cancelSent_ = PQcancel(cancel, error, sizeof error) == 1;
          PQfreeCancel(cancel);
        }
      }
      pollfd socket{PQsocket(conn_), POLLIN, 0};
      const int ready = poll(&socket, 1, kAnswerWaitMs);
      if (ready < 0 && errno != EINTR) break;          // PQgetResult reports the failure
      if (ready > 0 && !PQconsumeInput(conn_)) break;  // the connection was lost
    }
  }
  PGresult* kept = nullptr;
  while (PGresult* next = PQgetResult(conn_)) {
    const ExecStatusType status = PQresultStatus(next);
    // The last of several results is kept, but an error is not replaced by what follows it. The
    // loop still reads on to null, to free the connection for the next command.
    if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
      PQclear(next);
      continue;
    }
    PQclear(kept);
    kept = next;
    // In a COPY state PQgetResult keeps returning the same status until the data is dealt with, so
    // reading on would never end.
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) break;
  }
  return kept;
}

PGresult* PgConnection::execute(const std::string& sql, bool mayStop) {
  if (!PQsendQuery(conn_, sql.c_str())) return nullptr;
  return awaitResult(mayStop);
}

// Only a healthy open transaction needs this: outside a block a cancel ends just the statement,
// and in a failed block the server refuses a savepoint. A false answer tells endCancellable() that
// there is nothing to take back.
bool PgConnection::beginCancellable() {
  if (!BusyCanStop() || PQtransactionStatus(conn_) != PQTRANS_INTRANS) return false;
  PGresult* taken = execute(std::string("SAVEPOINT ") + kCancellableSavepoint, false);
  const bool ok = checkResult(taken);
  if (ok) PQclear(taken);
  return ok;
}

// After a failure it goes back to the savepoint, which makes the transaction usable again.
// ROLLBACK TO leaves the savepoint itself in place, hence the RELEASE after it. The statement's
// failure is then recorded anew, over any these commands left.
void PgConnection::endCancellable(bool taken) {
  if (!taken || !conn_) return;
  const EngineFailure failure = this->failure();  // the statement's, kept
  const std::string name = kCancellableSavepoint;
  const bool failed = PQtransactionStatus(conn_) == PQTRANS_INERROR;
  PGresult* ended = execute(
      failed ? "ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name : "RELEASE SAVEPOINT " + name, false);
  if (checkResult(ended)) PQclear(ended);
  if (failed) setFailure(failure.code, failure.message, failure.runtimeCode);
}

// On true the result still belongs to the caller; on false it has been freed. Null, an empty query
// and the COPY states all count as failures.
bool PgConnection::checkResult(PGresult* result) {
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  return failWith(result);
}

// Statements are kept by their exact text, so two uses of the same text share one statement, its
// values and its row position. The connection owns it. Nothing is sent yet, so an error in the SQL
// shows at the first step().
Statement* PgConnection::statement(const std::string& sql) {
  if (auto found = statements_.find(sql); found != statements_.end()) return found->second.get();
  if (!conn_) {
    failClosed();
    return nullptr;
  }
  int parameters = 0;
  std::vector<bool> used;
  std::string numbered = NumberedParameters(sql, parameters, &used);
  // A parameter the text does not use has no type to infer: any will do.
  std::vector<Oid> types(static_cast<std::size_t>(parameters), 0);
  // In "b = ?2" the first parameter is unused, and the server would refuse the statement because
  // it cannot determine the type of $1. The others stay 0, which asks the server to infer them.
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (!used[i]) types[i] = kInt8Oid;
  }
  auto made = std::make_unique<PgStatement>(*this, "kvd_" + std::to_string(nextStatement_++), sql, std::move(numbered),
                                            std::move(types));
  Statement* kept = made.get();
  statements_.emplace(sql, std::move(made));
  return kept;
}

// Runs SQL without parameters, possibly several statements in one text. Deferred rows go first, so
// a COMMIT includes them in its transaction.
bool PgConnection::exec(const std::string& sql) {
  if (!conn_) {
    failClosed();
    return false;
  }
  if (!sendDeferred()) return false;
  traced(sql);
  const Stake stake(*this, sql);
  // Inside a transaction block it runs to its end (a cancel would end the transaction).
  PGresult* result = execute(sql, !inTransactionBlock());
  if (!checkResult(result)) return false;
  // COMMIT of a transaction an earlier failure ended answers ROLLBACK, not an error.
  const bool rolledBack = sql == "COMMIT" && std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0;
  PQclear(result);
  if (rolledBack) {
    setFailure("25P02", "the transaction was rolled back: a statement in it had failed");
    return false;
  }
  return true;
}

// A failed block counts as well: it stays open until it is rolled back.
bool PgConnection::inTransactionBlock() const {
  if (!conn_) return false;
  const PGTransactionStatusType status = PQtransactionStatus(conn_);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// PostgreSQL takes a SAVEPOINT only inside a transaction, so the outermost one becomes BEGIN, and
// frames_ remembers that. With a and b nested, the commands are BEGIN, SAVEPOINT b, RELEASE
// SAVEPOINT b and, on releasing a, COMMIT.
bool PgConnection::savepoint(const std::string& name) {
  const bool own = !inTransactionBlock();
  if (!exec(own ? std::string("BEGIN") : "SAVEPOINT " + name)) return false;
  frames_.emplace_back(name, own);
  return true;
}

// Names must be released from the innermost outwards: only the last frame is compared, and a name
// that does not match it is taken for a plain savepoint.
bool PgConnection::release(const std::string& name) {
  bool own = false;
  if (!frames_.empty() && frames_.back().first == name) {
    own = frames_.back().second;
    frames_.pop_back();
  }
  return exec(own ? std::string("COMMIT") : "RELEASE SAVEPOINT " + name);
}

void PgConnection::rollbackTo(const std::string& name) {
  bool own = false;
  if (!frames_.empty() && frames_.back().first == name) {
    own = frames_.back().second;
    frames_.pop_back();
  }
  const EngineFailure failure = this->failure();  // the failure that made the caller undo
  exec(own ? std::string("ROLLBACK") : "ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
  setFailure(failure.code, failure.message, failure.runtimeCode);
}

std::unique_ptr<BulkInsert> PgConnection::bulkInsert(const std::string& table,
                                                     const std::vector<std::string>& columns) {
  if (!conn_) {
    failClosed();
    return nullptr;
  }
  // The inserter holds a reference to this connection and must not outlive it.
  return std::make_unique<PgBulkInsert>(*this, table, columns);
}

// A batch holds rows of one table and column list; a change of either sends the batch so far,
// which keeps the rows in their order. Bind the row's values to the returned sink and call
// endDeferredRow() before asking for another.
ValueSink& PgConnection::deferRow(const std::string& table, const std::vector<std::string>& columns) {
  if (deferred_ && (deferred_->table() != table || deferred_->columns() != columns)) sendDeferred();
  if (!deferred_) deferred_ = std::make_unique<PgCopyRows>(table, columns);
  return *deferred_;
}

bool PgConnection::endDeferredRow() {
  if (!deferred_) return false;  // a send of the rows before failed
  deferred_->endRow();
  return deferred_->bytes() < kDeferredBytes || sendDeferred();
}

bool PgConnection::sendDeferred() {
  if (!deferred_ || deferred_->rows() == 0) return true;
  // Taken out of deferred_ before sending, so a batch that fails is gone and the next deferRow()
  // starts an empty one.
  std::unique_ptr<PgCopyRows> rows = std::move(deferred_);
  rowsSentByCopy_ += rows->rows();
  return rows->send(*this);
}

// Takes in what has already arrived, without a query or a wait. The server holds notifications
// back while a transaction block is open, so changes by others show up here only after it ends.
void PgConnection::readNotifications() {
  if (!conn_) return;
  PQconsumeInput(conn_);
  const int self = PQbackendPID(conn_);
  while (PGnotify* notice = PQnotifies(conn_)) {
    if (notice->be_pid != self && notice->extra) {
      char* end = nullptr;
      // The payload starts with the table's number: "16412 dropped" gives 16412 and leaves end at
      // " dropped". Such a notice counts as a change and also marks the table as dropped.
      const auto table = static_cast<std::uint32_t>(std::strtoul(notice->extra, &end, 10));
      ++foreignChanges_[table];
      if (end && std::strcmp(end, " dropped") == 0) dropped_.insert(table);
    }
    PQfreemem(notice);
  }
}

bool PgConnection::dropped(std::uint32_t table) {
  readNotifications();
  return dropped_.count(table) != 0;
}

// Counts notices since the session was opened, not changed rows, so it is of use when compared
// with an earlier answer. A table without notices gives 0 and gets no entry.
std::int64_t PgConnection::foreignChanges(std::uint32_t table) {
  readNotifications();
  auto found = foreignChanges_.find(table);
  return found == foreignChanges_.end() ? 0 : found->second;
}

}  // namespace qor::storage
