#include "platform/storage/sqlite/sqlite_search.h"

#include <map>
#include <mutex>

#include "platform/core/busy.h"
#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "platform/storage/search_index.h"

namespace qor::storage {
namespace {

// "<schema>." of a records table named "<schema>.records"; "" for "records".
std::string SchemaPrefix(const std::string& records) {
  constexpr std::string_view kTable = "records";
  return records.size() > kTable.size() ? records.substr(0, records.size() - kTable.size()) : std::string();
}

std::string Table(const Schema& schema, const std::string& records, int field) {
  return SchemaPrefix(records) + Quoted(SearchTableName(schema.columnOf(field)));
}

const char* TextOf(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? text : "";
}

// kvd_upper: the text folded as UPPER() and the keys that ignore case fold it
// (collation.h): ASCII letters directly, other characters through the runtime's
// character set.
void FoldFunction(sqlite3_context* context, int, sqlite3_value** values) {
  // Each call folds one record's text as a search judges it inside SQLite: one record
  // done for a long read's progress (BusyPercent).
  BusyDone();
  if (sqlite3_value_type(values[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const int size = sqlite3_value_bytes(values[0]);
  std::string folded(text ? text : "", static_cast<std::size_t>(size));
  bool ascii = true;
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!ascii) {
    // Only characters of the set reach the file (texts are written from it).
    folded = Cp1252ToUtf8(SortFold(Utf8ToCp1252(std::string_view(text ? text : "", static_cast<std::size_t>(size)))));
  }
  sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Fills the search table of `field` from every record, each text folded.
bool FillSearchTable(Connection& db, const Schema& schema, int field) {
  const std::string table = Quoted(SearchTableName(schema.columnOf(field)));
  const std::string column = Quoted(schema.columnOf(field));
  return db.exec("INSERT INTO " + table + "(rowid, " + column + ") SELECT kvd_id, kvd_upper(" + column +
                 ") FROM records");
}

}  // namespace

std::string SearchTableSql(const std::string& column) {
  // Contentless: the index holds no copy of the texts, and is given them folded (kvd_upper),
  // which SQLite's trigrams cannot do themselves (ß as SS, accents off); no sizes of
  // documents kept (nothing ranks by them).
  return "CREATE VIRTUAL TABLE " + Quoted(SearchTableName(column)) + " USING fts5(" + Quoted(column) +
         ", content='', tokenize='trigram', columnsize=0)";
}

const std::vector<std::pair<std::string, std::string>>& SearchObjects(const std::string& column) {
  // What this SQLite makes for the table, learnt once from a database in memory.
  static std::mutex guard;
  static std::map<std::string, std::vector<std::pair<std::string, std::string>>> made;
  std::lock_guard lock(guard);
  auto& objects = made[column];
  if (!objects.empty()) return objects;
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK &&
      sqlite3_exec(db, SearchTableSql(column).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema ORDER BY rowid", -1, &list, nullptr) == SQLITE_OK) {
      while (sqlite3_step(list) == SQLITE_ROW) objects.emplace_back(TextOf(list, 0), TextOf(list, 1));
    }
    sqlite3_finalize(list);
  }
  sqlite3_close(db);
  return objects;
}

bool FindSearchFields(sqlite3* db, const Schema& schema, std::vector<int>& fields, std::string& failure) {
  fields.clear();
  sqlite3_stmt* find = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?", -1, &find, nullptr) !=
      SQLITE_OK) {
    failure = sqlite3_errmsg(db);
    sqlite3_finalize(find);
    return false;
  }
  for (int n = 1; n <= static_cast<int>(schema.fieldColumns.size()); ++n) {
    if (schema.fieldTypes[static_cast<std::size_t>(n - 1)] != "TEXT") continue;
    const std::string name = SearchTableName(schema.columnOf(n));
    sqlite3_bind_text(find, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(find);
    if (rc == SQLITE_ROW) fields.push_back(n);
    sqlite3_reset(find);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      failure = sqlite3_errmsg(db);
      sqlite3_finalize(find);
      return false;
    }
  }
  sqlite3_finalize(find);
  return true;
}

bool MakeSearchTable(Connection& db, const Schema& schema, int field) {
  return db.exec(SearchTableSql(schema.columnOf(field))) && FillSearchTable(db, schema, field);
}

bool RefillSearchTable(Connection& db, const Schema& schema, int field) {
  const std::string table = Quoted(SearchTableName(schema.columnOf(field)));
  return db.exec("INSERT INTO " + table + "(" + table + ") VALUES('delete-all')") && FillSearchTable(db, schema, field);
}

bool DropSearchTable(Connection& db, const Schema& schema, int field) {
  return db.exec("DROP TABLE IF EXISTS " + Quoted(SearchTableName(schema.columnOf(field))));
}

bool ReadIndexedValues(Connection& db, const Schema& schema, const std::string& records, std::int64_t id,
                       std::vector<std::string>& values) {
  values.clear();
  std::string list;
  for (int field : schema.searchFields) list += (list.empty() ? "" : ", ") + Quoted(schema.columnOf(field));
  StatementUse read(db.statement("SELECT " + list + " FROM " + records + " WHERE kvd_id = ?"));
  if (!read) return false;
  read.bindInt(1, id);
  const Step step = read.step();
  if (step == Step::Failed) return false;
  if (step == Step::Row) {
    for (std::size_t i = 0; i < schema.searchFields.size(); ++i)
      values.emplace_back(read.columnBytes(static_cast<int>(i)));
  }
  return true;
}

bool Unindex(Connection& db, const Schema& schema, const std::string& records, std::int64_t id,
             const std::vector<std::string>& values) {
  if (values.size() != schema.searchFields.size()) return true;  // the record was not there
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int field = schema.searchFields[i];
    const std::string table = Table(schema, records, field);
    const std::string bare = Quoted(SearchTableName(schema.columnOf(field)));
    StatementUse remove(db.statement("INSERT INTO " + table + "(" + bare + ", rowid, " +
                                     Quoted(schema.columnOf(field)) + ") VALUES('delete', ?, kvd_upper(?))"));
    if (!remove) return false;
    remove.bindInt(1, id);
    remove.bindText(2, values[i]);
    if (remove.step() != Step::Done) return false;
  }
  return true;
}

bool Index(Connection& db, const Schema& schema, const std::string& records, std::int64_t id) {
  for (int field : schema.searchFields) {
    const std::string column = Quoted(schema.columnOf(field));
    // One row of VALUES, its text read by a subquery: an INSERT ... SELECT may write many
    // rows, so SQLite opens a statement savepoint for it, at which FTS5 syncs every search
    // table of the transaction and reads its structure afresh (12 times the cost of an add).
    StatementUse add(db.statement("INSERT INTO " + Table(schema, records, field) + "(rowid, " + column +
                                  ") VALUES(?1, (SELECT kvd_upper(" + column + ") FROM " + records +
                                  " WHERE kvd_id = ?1))"));
    if (!add) return false;
    add.bindInt(1, id);
    if (add.step() != Step::Done) return false;
  }
  return true;
}

std::string SearchSelect(const Schema& schema, const std::string& records, int field) {
  const std::string table = Table(schema, records, field);
  return "SELECT rowid FROM " + table + " WHERE " + table + " MATCH ?";
}

void VerifySearchIndex(FileState& state, SqliteConnection& db, CheckFindings& findings) {
  const RecordLayout& layout = state.file->layout();
  for (int field : state.schema.searchFields) {
    const std::string column = Quoted(state.schema.columnOf(field));
    const std::string name = SearchTableName(state.schema.columnOf(field));
    const std::string label = layout.field(field).label;
    const std::string fresh = Quoted("kvd_check_" + name), ours = Quoted("kvd_vocab_" + name),
                      theirs = Quoted("kvd_vocab_check_" + name);
    // Every trigram with the records holding it and how often, in the file and afresh.
    const bool made =
        db.exec("CREATE VIRTUAL TABLE temp." + fresh + " USING fts5(" + column +
                ", content='', tokenize='trigram', columnsize=0)") &&
        db.exec("INSERT INTO temp." + fresh + "(rowid, " + column + ") SELECT kvd_id, kvd_upper(" + column +
                ") FROM main.records") &&
        db.exec("CREATE VIRTUAL TABLE temp." + ours + " USING fts5vocab('main', " + Quoted(name) + ", 'row')") &&
        db.exec("CREATE VIRTUAL TABLE temp." + theirs + " USING fts5vocab('temp', " + fresh + ", 'row')");
    if (!made) {
      findings.keys.add("the search index of " + label + " cannot be read: " + db.failure().message);
    } else {
      StatementUse differ(db.statement("SELECT count(*) FROM (SELECT term, doc, cnt FROM temp." + ours +
                                       " EXCEPT SELECT term, doc, cnt FROM temp." + theirs +
                                       " UNION ALL SELECT * FROM (SELECT term, doc, cnt FROM temp." + theirs +
                                       " EXCEPT SELECT term, doc, cnt FROM temp." + ours + "))"));
      if (!differ || differ.step() != Step::Row) {
        findings.keys.add("the search index of " + label + " cannot be read: " + db.failure().message);
      } else if (differ.columnInt(0) != 0) {
        findings.keys.add("the search index of " + label + " is out of step with the records (" +
                          std::to_string(differ.columnInt(0)) + " texts differ)");
      }
    }
    for (const std::string& table : {ours, theirs, fresh}) db.exec("DROP TABLE IF EXISTS temp." + table);
  }
}

int RegisterFold(sqlite3* db) {
  return sqlite3_create_function_v2(db, "kvd_upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                    FoldFunction, nullptr, nullptr, nullptr);
}

}  // namespace qor::storage
