// Opening, creating, rebuilding and closing files; driver options.
#include <algorithm>
#include <charconv>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/declared_orders.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_remove.h"
#include "platform/storage/file_services.h"

namespace qor {
namespace {

using storage::FileState;

// Drops what is tied to the last record read, and the flags waiting for the next read, so that
// nothing from an earlier use of the file reaches a new open. FILE_CLOSE calls it before closing
// the engine, because the hold's locks belong to the engine.
void ForgetCurrent(FileState& state) {
  storage::ReleaseHold(state);
  state.hasCurrent = false;
  state.currentWatched = false;
  state.holdNext = state.watchNext = state.noMemoNext = false;
}

}  // namespace

// The outcome is left in the error state, cleared only at the end of a successful open. The file
// is marked open only after the engine has opened it and its format has passed, so a refused open
// leaves it closed.
void FILE_OPEN(File& file, OpenMode mode) {
  FileState& state = storage::StateOf(file);
  if (state.open) {
    if (storage::EnsureBound(state)) SetError(err::AlreadyOpen);
    return;
  }
  if (!storage::EnsureEngine(state)) return;
  const bool wantsWrite = OpensForWriting(mode);
  const bool exclusive = OpensExclusively(mode);
  if (!state.engine->open(state, wantsWrite, exclusive)) {
    state.open = false;
    return;
  }
  // A file of an earlier format is read as it is; written, it would mix two formats.
  if (wantsWrite && state.formatVersion < storage::kFormatVersion) {
    // The format is known only once the engine has opened the file, so the engine must be closed
    // again here. The error is set after that, so nothing the close does to the error state can
    // replace it.
    state.engine->close(state);
    state.open = false;
    storage::SetEarlierFormatError(storage::DisplayName(state));
    return;
  }
  state.open = true;
  state.readOnly = !wantsWrite;
  state.cursor.start({}, {});
  state.cursorKey = 0;
  ForgetCurrent(state);
  // Other stations may have changed the file while it was closed. Record 0 marks a change of
  // unknown records, so sorted orders cannot carry on from before the open.
  state.noteChange(0);
  ClearError();
}

void FILE_CREATE(File& file) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "creating it anew")) return;
  if (state.engine->create(state)) ClearError();
}

void FILE_CREATE_NEW(File& file, FileIdentity& made) {
  // Reset before the checks, so a refusal does not leave the caller with an old identity.
  made = {};
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "creating it")) return;
  if (state.engine->createNew(state, made)) ClearError();
}

void FILE_BUILDf(File& file) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "rebuilding its keys")) return;
  if (state.engine->rebuildKeys(state)) ClearError();
}

void FILE_ADD_ORDER(File& file, const std::vector<KeyComponentDecl>& components) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "declaring an order in it")) return;
  if (state.engine->addOrder(state, OrderOn(file.declaration(), components))) ClearError();
}

void FILE_DROP_ORDER(File& file, const std::vector<KeyComponentDecl>& components) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "dropping an order from it")) return;
  // Only the label is passed on, so the components that declared an order also name it for
  // removal.
  if (state.engine->dropOrder(state, OrderOn(file.declaration(), components).label)) ClearError();
}

void FILE_CLOSE(File& file) {
  FileState& state = storage::StateOf(file);
  // Closing a closed file succeeds. Returning here also matters because a file that was never
  // opened may have no engine yet.
  if (!state.open) {
    ClearError();
    return;
  }
  // The transaction is rolled back while the engine is still open, and before the current record
  // and cursor are reset.
  if (state.inTransaction) storage::AbandonTransaction(state);
  ForgetCurrent(state);
  state.cursor.start({}, {});
  state.engine->close(state);
  state.open = false;
  state.enlisted = false;
  ClearError();
}

// Answers with the setting now in force, or with an empty string for an unknown name or an option
// without '='.
std::string FILE_SEND(File& file, std::string_view option) {
  FileState& state = storage::StateOf(file);
  ClearError();
  auto equals = option.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string name = Upper(Trim(option.substr(0, equals)));
  const std::string value = Upper(Trim(option.substr(equals + 1)));
  if (name == "RECOVER") {
    long long seconds = 0;
    // Text that does not start with a number, or a number too large, leaves 0, and reading stops
    // at the first other character: "30s" gives 30. The clamp then turns 100000 into 86400, which
    // is 86400000 milliseconds and still fits an int.
    std::from_chars(value.data(), value.data() + value.size(), seconds);
    state.busyMilliseconds = static_cast<int>(std::clamp(seconds, 0LL, 86400LL) * 1000);  // at most a day
    state.lockWaitMilliseconds = state.busyMilliseconds;
    if (state.open) state.engine->setBusyTimeout(state.busyMilliseconds);
    return std::to_string(state.busyMilliseconds / 1000);
  }
  if (name == "CACHE") {
    long long kibibytes = 0;
    std::from_chars(value.data(), value.data() + value.size(), kibibytes);
    state.pageCacheKiB = static_cast<int>(std::clamp(kibibytes, 0LL, 1LL << 20));  // at most 1 GiB
    // A connection carrying a transaction keeps the transaction's cache until it ends,
    // which then sets this one.
    const bool carrying = state.inTransaction && &state.conn() == &state.own();
    // Being in a transaction is not enough to hold the change back: when another connection
    // carries it, conn() differs from own() and the own cache can be set at once.
    if (state.open && !carrying) state.engine->setPageCache(state.pageCacheKiB);
    return std::to_string(state.pageCacheKiB);
  }
  if (name == "BULKADD") {
    // The value is already in upper case, so "on" works as well. Any other value changes nothing,
    // and the answer shows the setting kept.
    if (value == "ON" || value == "1") state.bulkAdd = true;
    if (value == "OFF" || value == "0") state.bulkAdd = false;
    return state.bulkAdd ? "on" : "off";
  }
  if (name == "QUICKSCAN") {
    if (value == "ON" || value == "1") state.quickScan = true;
    if (value == "OFF" || value == "0") state.quickScan = false;
    state.cursor.flush();
    return state.quickScan ? "on" : "off";
  }
  return {};
}

}  // namespace qor
