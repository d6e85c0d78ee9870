// AddingRun: the frame of a run that adds records (import, generate). It makes the data
// file when it is missing, opens it for writing and puts one transaction around every
// add; at the end it either commits, or undoes everything: rolls the transaction back
// and, when the run made the file, removes it. So a failed or interrupted run leaves the
// file as it was before, or no file at all.
//
// Several runs may start on one new name at once: the file is made atomically, and a run
// that finds it made meanwhile adds to it. A run removes only the file that it made, and
// only while no other station uses it or has written to it.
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
  // Commits and closes; on failure everything is undone and the message returned. When
  // the answer to the commit was lost (a server that went away meanwhile), nothing can be
  // undone: the records may be stored or not, outcomeUnknown() says so, and the file
  // stays.
  std::string commit();
  bool outcomeUnknown() const { return unknown_; }
  void undo();

  // What an undone run leaves, for its messages: "FILE was not made", "FILE is unchanged",
  // or, when another station took up the file this run made, why the file stays.
  std::string undoneOutcome() const;

 private:
  DataFileAccess& data_;
  bool madeFile_ = false;
  qor::FileIdentity made_;
  std::string kept_;  // why the file this run made stays, when it does
  bool open_ = false;
  bool unknown_ = false;  // the commit's answer was lost
};

}  // namespace kvd
