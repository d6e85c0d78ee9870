/*
 * Brackets the adds to one data file: begin() creates or opens it and starts a transaction, then
 * commit() or undo() ends it. The open_ flag tells whether the run is still to be ended, so the
 * destructor can call undo() every time. undoneOutcome() reads what undo() left behind and belongs
 * after it.
 */
#include "tools/kvd/adding_run.h"

#include "platform/core/error_state.h"
#include "platform/storage/file_services.h"

namespace kvd {

AddingRun::~AddingRun() { undo(); }

std::string AddingRun::begin() {
  madeFile_ = false;
  kept_.clear();
  // Set before any step can fail, because undo() does nothing while open_ is false.
  open_ = true;
  std::string error;
  const bool exists = data_.exists(error);
  if (!error.empty()) {
    undo();
    return error;
  }
  if (!exists) {
    bool existed = false;
    if (error = data_.createNew(made_, existed); !error.empty() && !existed) {
      undo();
      return error;
    }
    madeFile_ = !existed;  // else another run made it meanwhile: this one adds to it
  }
  error = data_.openForWriting();
  if (error.empty()) error = data_.beginTransaction();
  if (!error.empty()) undo();
  return error;
}

std::string AddingRun::commit() {
  if (!open_) return {};
  if (auto error = data_.commit(); !error.empty()) {
    if (qor::FILEERRORCODE() == qor::kOutcomeUnknown) {
      unknown_ = true;
      // Cleared without undo(), so the destructor cannot remove a file that may hold the stored
      // records.
      open_ = false;
      data_.close();
      return error;
    }
    undo();
    return error;
  }
  data_.close();
  open_ = false;
  return {};
}

void AddingRun::undo() {
  if (!open_) return;
  open_ = false;
  data_.rollback();
  data_.close();
  if (madeFile_) {
    if (auto error = data_.removeUnchanged(made_); !error.empty()) kept_ = error;
  }
}

std::string AddingRun::undoneOutcome() const {
  if (!madeFile_) return data_.shown() + " is unchanged";
  return kept_.empty() ? data_.shown() + " was not made" : kept_;
}

}  // namespace kvd
