/*
 * Keeps the process-wide table of live files by label, and turns a file's declaration into the
 * state its driver works with. The steps build on each other: EnsureBound accepts the driver and
 * the declaration, EnsureEngine adds an engine fitting the file's current name, and route writes
 * the SQL texts for it. Two declarations exist side by side: the File's own, which stays as the
 * program gave it, and the state's, which AdoptOrders rebuilds as the first plus the orders kept
 * in the stored file.
 */
#include "platform/storage/file.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/declared_orders.h"
#include "platform/storage/driver_registry.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_name.h"
#include "platform/storage/file_services.h"

namespace qor {
namespace {

// A local static is built on first use, so a File that is itself a static object can register
// during start-up whatever the order of initialisation, and the mutex outlives that File.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::int32_t, File*>& Files() {
  static std::map<std::int32_t, File*> files;
  return files;
}
std::atomic<std::int32_t> nextLabel{1};

}  // namespace

// Looked up by number on each call because AdoptOrders replaces the state's key list, which would
// leave a stored reference dangling. With 2 keys left, key 3 gets the empty declaration.
const KeyDecl& Key::declaration() const {
  static const KeyDecl none;
  const auto& keys = storage::StateOf(*file_).decl.keys;
  return number_ <= static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(number_ - 1)] : none;
}

// Registration comes last, so another thread calling FindFile cannot get a file whose keys and
// state are still being set up.
File::File(FileDecl decl, void* record)
    : decl_(std::move(decl)), record_(record), name_(decl_.name), label_(nextLabel++), impl_(std::make_unique<Impl>()) {
  impl_->file = this;
  impl_->decl = decl_;
  for (int n = 1; n <= static_cast<int>(decl_.keys.size()); ++n) keys_.emplace_back(new Key(*this, n));
  impl_->memos.assign(decl_.memos.size(), std::string());
  std::lock_guard lock(RegistryMutex());
  Files()[label_] = this;
}

// Unregistering comes before closing, so no new lookup finds a file that is being closed. The
// inner block releases the registry's mutex before FILE_CLOSE runs.
File::~File() {
  {
    std::lock_guard lock(RegistryMutex());
    Files().erase(label_);
  }
  if (impl_->open) FILE_CLOSE(*this);
}

int File::keyCount() const { return static_cast<int>(impl_->decl.keys.size()); }

// The limit is keyCount(), not keys_.size(), which stays larger once orders have gone.
Key& File::key(int n) const {
  if (n < 1 || n > keyCount()) throw std::out_of_range("no key " + std::to_string(n) + " in " + name_);
  return *keys_[static_cast<std::size_t>(n - 1)];
}

Key* File::findKey(std::string_view label) const {
  const std::string wanted = Upper(label);
  for (int n = 1; n <= keyCount(); ++n) {
    if (Upper(keys_[static_cast<std::size_t>(n - 1)]->declaration().label) == wanted) return keys_[n - 1].get();
  }
  return nullptr;
}

// Only grows the list: with 2 Keys and a count of 4 it makes numbers 3 and 4, and a later count of
// 2 removes nothing. Key references held by callers therefore stay valid, also while the vector
// grows, since it holds pointers.
void File::adoptKeys() {
  while (static_cast<int>(keys_.size()) < keyCount())
    keys_.emplace_back(new Key(*this, static_cast<int>(keys_.size()) + 1));
}

File* FindFile(std::int32_t label) {
  std::lock_guard lock(RegistryMutex());
  auto found = Files().find(label);
  return found == Files().end() ? nullptr : found->second;
}

std::vector<std::string> RegisteredDrivers() { return {std::string(kKorvanteDriver)}; }

// Clearing the flag forces the declaration to be validated again; on success the orders adopted
// from the stored file are dropped as well.
bool BindDriver(File& file) {
  auto& state = storage::StateOf(file);
  state.bound = false;
  return storage::EnsureBound(state);
}

namespace storage {

FileState& StateOf(File& file) { return file.impl(); }

namespace {
// Enough for the writes between two reads of a view, and for the edits of a session.
constexpr std::size_t kChangesKept = 1024;
}  // namespace

// An id of 0 records a change that cannot be pinned to one record; changedSince then gives up on
// listing ids.
void FileState::noteChange(std::int64_t id) {
  ++generation;
  changes.emplace_back(generation, id);
  if (changes.size() > kChangesKept) changes.pop_front();
}

// False means the caller must assume that anything may have changed, and `ids` may then be partly
// filled. With `since` 5 and generation 8, an oldest kept change of 6 is enough; if it is 7,
// change 6 is lost and the answer is false. On true the ids are sorted and free of duplicates.
bool FileState::changedSince(std::uint64_t since, std::vector<std::int64_t>& ids) const {
  ids.clear();
  if (since == generation) return true;
  // Every bump is kept in order, so the changes reach back far enough when the oldest kept
  // is no later than the first one after `since`.
  if (changes.empty() || changes.front().first > since + 1) return false;
  for (const auto& [bump, id] : changes) {
    if (bump <= since) continue;
    if (id == 0) return false;
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return true;
}

// Needs an engine. The texts are copies made from the schema and the table name, so they go stale
// when either changes until this runs again.
void FileState::route(Connection* through, const std::string& table) {
  connection = through ? through : &engine->own();
  records = table.empty() ? engine->recordsTable() : table;
  dataSql = "SELECT " + schema.selectList(true) + " FROM " + records;
  dataSqlNoMemo = "SELECT " + schema.selectList(false) + " FROM " + records;
  byIdSql = dataSql + " WHERE kvd_id = ?";
  byIdSqlNoMemo = dataSqlNoMemo + " WHERE kvd_id = ?";
  // The bound is inclusive: to go on after id 40 a scan binds 41, or it reads 40 twice.
  const std::string chunk = " WHERE kvd_id >= ? ORDER BY kvd_id LIMIT " + std::to_string(kScanChunk);
  scanSql = dataSql + chunk;
  scanSqlNoMemo = dataSqlNoMemo + chunk;
  insertSql = schema.insertSql(records);
}

std::vector<File*> AllFiles() {
  std::lock_guard lock(RegistryMutex());
  std::vector<File*> files;
  for (auto& [label, file] : Files()) files.push_back(file);
  return files;
}

bool EnsureBound(FileState& state) {
  if (state.bound) return true;
  const FileDecl& decl = state.file->declaration();
  if (Upper(decl.driver) != kKorvanteDriver) {
    SetDriverError("driver", "no file driver is registered as '" + decl.driver + "'");
    return false;
  }
  if (std::string problem = ValidateDeclaration(decl); !problem.empty()) {
    SetDriverError("declaration", "the declaration of " + decl.name + " cannot be stored: " + problem);
    return false;
  }
  AdoptOrders(state, {});
  state.bound = true;
  ClearError();
  return true;
}

// An open file keeps its engine even if its name has been changed. The order of steps matters: the
// schema depends on the engine's kind, and route reads the schema.
bool EnsureEngine(FileState& state) {
  if (!EnsureBound(state)) return false;
  const std::string& name = state.file->name();
  if (!state.open && (!state.engine || state.engine->kind() != EngineKindFor(name))) {
    state.engine = MakeEngine(name);
    AdoptOrders(state, {});
    state.route(nullptr);
  }
  return true;
}

// Replaces the earlier orders instead of adding to them, so an empty list leaves the declared keys
// alone. adoptKeys comes last because it counts the keys of the new state.decl. The SQL texts are
// not renewed here.
void AdoptOrders(FileState& state, const std::vector<KeyDecl>& orders) {
  const FileDecl& declared = state.file->declaration();
  state.decl = WithOrders(declared, orders);
  state.schema = Schema(state.decl, state.engine && state.engine->kind() == Engine::Kind::Postgresql,
                        static_cast<int>(declared.keys.size()));
  state.file->adoptKeys();
}

// Relies on WithOrders putting the declared keys first: whatever follows them is an order.
std::vector<KeyDecl> DeclaredOrders(const FileState& state) {
  const std::size_t declared = state.file->declaration().keys.size();
  return {state.decl.keys.begin() + static_cast<std::ptrdiff_t>(declared), state.decl.keys.end()};
}

// Builds on `before`, not on the orders the state holds now. A refused order leaves the state
// untouched.
bool AdoptAddedOrder(FileState& state, const std::vector<KeyDecl>& before, const KeyDecl& order,
                     const std::string& name) {
  if (std::string problem = OrderProblem(state.file->declaration(), before, order); !problem.empty()) {
    SetDriverError("order", name + ": the order " + order.label + " cannot be declared: " + problem);
    return false;
  }
  std::vector<KeyDecl> orders = before;
  orders.push_back(order);
  AdoptOrders(state, orders);
  state.route(nullptr);
  return true;
}

// The result counts from 0 among the added orders and is not a key number: with 2 declared keys, 0
// means key 3.
int FindDeclaredOrder(const FileState& state, const std::string& label) {
  const std::vector<KeyDecl> orders = DeclaredOrders(state);
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (Upper(orders[i].label) == Upper(label)) return static_cast<int>(i);
  }
  SetDriverError("order", DisplayName(state) + " declares no order " + label);
  return -1;
}

// Appends after the highest line number, so lines up to 7 give 8; TakeStoredRows depends on the
// sequence of the orders.
bool StoreOrderLine(Connection& db, const std::string& table, const KeyDecl& order) {
  StatementUse line(db.statement("INSERT INTO " + table + "(line, text) SELECT max(line) + 1, ? FROM " + table));
  if (!line) return false;
  line.bindText(1, OrderLine(order));
  return line.step() == Step::Done;
}

// Matches the whole text, so `order` must give the same OrderLine as when it was stored. True also
// when no line matched.
bool RemoveOrderLine(Connection& db, const std::string& table, const KeyDecl& order) {
  StatementUse line(db.statement("DELETE FROM " + table + " WHERE text = ?"));
  if (!line) return false;
  line.bindText(1, OrderLine(order));
  return line.step() == Step::Done;
}

bool RefuseEarlierFormat(const FileState& state, const std::string& name) {
  if (state.formatVersion >= kFormatVersion) return false;
  SetEarlierFormatError(name);
  return true;
}

std::vector<int> SearchFieldsInUse(const FileState& state) {
  return state.formatVersion >= kFormatVersion ? state.schema.searchFields : std::vector<int>();
}

// Each order is parsed against those before it, so the rows must come in their stored sequence. On
// failure the state keeps its former orders, though `declaration` may be partly filled.
bool TakeStoredRows(FileState& state, const std::vector<std::pair<std::int64_t, std::string>>& stored,
                    std::vector<std::pair<std::int64_t, std::string>>& declaration) {
  declaration.clear();
  std::vector<KeyDecl> orders;
  for (const auto& row : stored) {
    if (!IsOrderLine(row.second)) {
      declaration.push_back(row);
      continue;
    }
    KeyDecl order;
    std::string problem;
    if (!ParseOrderLine(state.file->declaration(), orders, row.second, order, problem)) {
      SetDriverError("declaration", DisplayName(state) + ": " + problem);
      return false;
    }
    orders.push_back(std::move(order));
  }
  AdoptOrders(state, orders);
  return true;
}

bool CheckedSound(FileState& state, bool wait) { return state.engine->checkedSound(state, wait); }

std::string DisplayName(const FileState& state) { return DisplayFileName(state.file->name()); }

// Being open is not enough: the engine's soundness check, asked not to wait, decides the result.
bool EnsureOpen(FileState& state) {
  if (state.open) return CheckedSound(state, false);
  SetDriverError("closed", "file " + DisplayName(state) + " is not open");
  return false;
}

bool EnsureClosed(FileState& state, std::string_view before) {
  if (!state.open) return true;
  SetDriverError("open", DisplayName(state) + " is open: close it before " + std::string(before));
  return false;
}

}  // namespace storage
}  // namespace qor
