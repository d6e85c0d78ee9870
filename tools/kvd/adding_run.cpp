#include "tools/kvd/adding_run.h"

namespace kvd {

AddingRun::~AddingRun() { undo(); }

std::string AddingRun::begin() {
  madeFile_ = !PathExists(data_.path());
  open_ = true;
  if (madeFile_) {
    if (auto error = data_.create(); !error.empty()) {
      madeFile_ = false;  // nothing was made
      undo();
      return error;
    }
  }
  std::string error = data_.openForWriting();
  if (error.empty()) error = data_.beginTransaction();
  if (!error.empty()) undo();
  return error;
}

std::string AddingRun::commit() {
  if (!open_) return {};
  if (auto error = data_.commit(); !error.empty()) {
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
  if (madeFile_) data_.remove();
}

}  // namespace kvd
