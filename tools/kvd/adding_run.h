// AddingRun: the frame of a run that adds records (import, generate). It makes the data
// file when it is missing, opens it for writing and puts one transaction around every
// add; at the end it either commits, or undoes everything: rolls the transaction back
// and, when the run made the file, removes it. So a failed or interrupted run leaves the
// file as it was before, or no file at all.
#pragma once

#include <string>

#include "tools/kvd/data_file_access.h"

namespace kvd {

class AddingRun {
 public:
  explicit AddingRun(DataFileAccess& data) : data_(data) {}
  ~AddingRun();  // undoes a run that was neither committed nor undone
  AddingRun(const AddingRun&) = delete;
  AddingRun& operator=(const AddingRun&) = delete;

  // Empty on success, else the message (and nothing is left behind).
  std::string begin();
  // Commits and closes; on failure everything is undone and the message returned.
  std::string commit();
  void undo();

  // What an undone run leaves, for its messages: "FILE was not made" or "FILE is unchanged".
  std::string undoneOutcome() const { return data_.path() + (madeFile_ ? " was not made" : " is unchanged"); }

 private:
  DataFileAccess& data_;
  bool madeFile_ = false;
  bool open_ = false;
};

}  // namespace kvd
