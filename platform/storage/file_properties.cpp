// Numbered properties of files and keys, field references, record counts.
#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_name.h"
#include "platform/storage/file_services.h"

namespace qor {
namespace {

std::string Flag(bool value) { return value ? "1" : "0"; }

void UnknownProperty(int property) {
  storage::SetDriverError("property", "property " + std::to_string(property) + " is not known here");
}

}  // namespace

// Clearing the error first means that an error found afterwards belongs to this call. `index`
// counts only for FieldLabel, where it is the field number, and for MemoPart. DataVersion is the
// one case that needs the file open; the others answer from the declaration or from the state in
// memory.
std::string FILE_GET_PROPERTY(File& file, int property, int index) {
  storage::FileState& state = storage::StateOf(file);
  const FileDecl& decl = file.declaration();
  ClearError();
  switch (property) {
    case prop::FileName: return DisplayFileName(file.name());
    case prop::FieldCount: return std::to_string(decl.layout.fieldCount());
    case prop::FieldLabel: return decl.layout.field(index).label;
    case prop::MemoCount: return std::to_string(decl.memos.size());
    case prop::MemoPart: {
      // Memo parts are numbered downwards from -1: index -1 gives memo 1, kept in memos[0], and -2
      // gives memo 2. Zero or a positive index ends below 1 and yields an empty text without an
      // error, whereas FILE_SET_PROPERTY reports one.
      const int memo = -index;
      if (memo < 1 || memo > static_cast<int>(state.memos.size())) return {};
      return state.memos[static_cast<std::size_t>(memo - 1)];
    }
    case prop::CurrentKey: return std::to_string(state.cursorKey);
    case prop::Transaction: return Flag(state.enlisted);
    // The flag describes the current record, so it counts only while there is one.
    case prop::Watched: return Flag(state.hasCurrent && state.currentWatched);
    case prop::Held: return Flag(state.hasCurrent && state.currentHeld);
    case prop::ThreadedFile: return "0";
    case prop::DataVersion: {
      // One cheap question of the engine: SQLite's data_version, the server's notifications.
      std::int64_t version = 0;
      // A failure gives an empty text and not "0", so it cannot be taken for a version number.
      if (!storage::EnsureOpen(state) || !state.engine->dataVersion(state, version)) return {};
      return std::to_string(version);
    }
    default: UnknownProperty(property); return {};
  }
}

void FILE_SET_PROPERTY(File& file, int property, int index, std::string_view value) {
  storage::FileState& state = storage::StateOf(file);
  ClearError();
  switch (property) {
    case prop::Transaction: {
      // Any text but the empty one and "0" switches it on, so "no" does too.
      const bool on = !value.empty() && value != "0";
      // Only switching on is refused, and only for a file already open read only; `enlisted` then
      // keeps its old value.
      if (on && state.open && state.readOnly) {
        storage::SetDriverError(
            "readonly", storage::DisplayName(state) + " is open read only and cannot take part in a transaction",
            err::NoTransactions);
        return;
      }
      state.enlisted = on;
      return;
    }
    case prop::MemoPart: {
      const int memo = -index;
      if (memo < 1 || memo > static_cast<int>(state.memos.size())) {
        storage::SetDriverError("property", "there is no memo part " + std::to_string(memo));
        return;
      }
      const auto size = file.declaration().memos[static_cast<std::size_t>(memo - 1)].size;
      // The old part is replaced whole and the new one cut to the declared size: of 25 characters
      // for a part of size 10, the first 10 are kept.
      state.memos[static_cast<std::size_t>(memo - 1)].assign(value.substr(0, size));
      // After a read without memos Deliver marks the parts as not current; setting one of them
      // makes the whole set count as current again.
      state.memosCurrent = true;
      return;
    }
    default: storage::SetDriverError("property", "property " + std::to_string(property) + " cannot be set");
  }
}

std::string KEY_GET_PROPERTY(Key& key, int property, int index) {
  const KeyDecl& decl = key.declaration();
  ClearError();
  // Turns the 1-based index into a component, or null when it is out of range. The callers then
  // answer "0" without an error, so for KeyComponentAscending "0" means either descending or no
  // such component; compare the index with KeyComponents to tell them apart.
  auto component = [&]() -> const KeyComponentDecl* {
    if (index < 1 || index > static_cast<int>(decl.components.size())) return nullptr;
    return &decl.components[static_cast<std::size_t>(index - 1)];
  };
  switch (property) {
    case prop::KeyComponents: return std::to_string(decl.components.size());
    case prop::KeyDuplicates: return Flag(decl.duplicates);
    case prop::KeyLabel: return decl.label;
    case prop::KeyNoCase: return Flag(decl.noCase);
    case prop::KeyPrimary: return Flag(decl.primary);
    case prop::KeyComponentField: return component() ? std::to_string(component()->field) : std::string("0");
    case prop::KeyComponentAscending: return component() ? Flag(component()->ascending) : std::string("0");
    default: UnknownProperty(property); return {};
  }
}

// The reference is made over the file's own record buffer, which Deliver overwrites, so after the
// next successful read it shows that record's field.
FieldRef WHAT(File& file, int n) { return file.layout().ref(file.record(), n); }

// Zero is the answer both for an empty file and for a failure; only the error state tells them
// apart.
std::int64_t RECORDS(File& file) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return 0;
  storage::Connection& through = state.reader();
  // The engine's choice of index counts only in a state checked to hold as many index
  // entries as records (otherwise an index that lost entries would hide the loss), asked
  // again while the count's read still holds that state: after another station's commit
  // in between, the table is counted.
  std::int64_t counted = -1;
  // False means that the statement failed, with the error set. An index count that is no longer
  // sound is no failure: it returns true and leaves `counted` at -1.
  auto countWith = [&](const std::string& hint, bool throughIndex) {
    storage::StatementUse count(through.statement("SELECT count(*) FROM " + state.records + hint));
    if (!count || count.step() != storage::Step::Row) {
      storage::SetConnectionError(state, through);
      return false;
    }
    if (!throughIndex || state.engine->indexCountSound(state)) counted = count.columnInt(0);
    return true;
  };
  if (state.engine->indexCountSound(state) && !countWith({}, true)) return 0;
  // Still -1 means that the first count was skipped or thrown away. An empty file has 0 here and
  // is not counted twice.
  if (counted < 0 && !countWith(state.engine->indexHint({}), false)) return 0;
  ClearError();
  return counted;
}

}  // namespace qor
