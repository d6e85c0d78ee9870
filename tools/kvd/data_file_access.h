// DataFileAccess: the data file as kvd reaches it: the program's own declaration
// (app/data_file.h, shared, not copied) over a record buffer of kvd's, at a path or a
// server URI of the user's choice (platform/storage/file_name.h), through the keyed-file
// driver's calls. Every call that can fail returns an empty text on success and otherwise
// one line that names the file (as shown(): never with a password) and says why.
//
// An access is used by one thread at a time; it is not copyable.
#pragma once

#include <memory>
#include <string>

#include "app/data_file.h"
#include "platform/storage/file.h"
#include "platform/storage/file_remove.h"
#include "platform/storage/view.h"

namespace kvd {

class DataFileAccess {
 public:
  explicit DataFileAccess(std::string path);
  ~DataFileAccess();  // closes the file; an open transaction is rolled back
  DataFileAccess(const DataFileAccess&) = delete;
  DataFileAccess& operator=(const DataFileAccess&) = delete;

  // The file's name as messages show it: a server URI without its password.
  const std::string& shown() const { return shown_; }
  qor::File& file() { return file_; }
  const qor::FileDecl& declaration() const { return file_.declaration(); }
  quillet::DataRecord& record() { return record_; }

  // Whether a file is there (`error` set when that cannot be told: a server that cannot
  // be reached).
  bool exists(std::string& error);
  // The bytes the file takes where it is stored (-1 with `error` set when unknown).
  long long storedBytes(std::string& error);
  // A new, empty file of the declaration, replacing any file at the path.
  std::string create();
  // A new, empty file of the declaration when there is none at the path; `made` names it.
  // `existed` tells that a file was there (or appeared meanwhile) and was left as it is.
  std::string createNew(qor::FileIdentity& made, bool& existed);
  std::string openForReading();
  std::string openForWriting();
  void close();
  // Removes the (closed) file and its companion files, only when it is still the file
  // `made` names, unchanged, and no other station has it open.
  std::string removeUnchanged(const qor::FileIdentity& made);

  // One transaction around every add: all of them or none reach the file.
  std::string beginTransaction();
  std::string commit();
  void rollback();

  // Adds the record buffer as a new record. `duplicate` tells a key that forbids
  // duplicates already holding the value (the row is at fault, not the file).
  struct Adding {
    std::string error;
    bool duplicate = false;
  };
  Adding add();
  // Starts reading in last-name order (DAT:BY_LNAME); next() then reads one record into
  // the buffer and answers false at the end (with `error` set when reading failed).
  std::string startReadingByLastName();
  // The same, only the records that `filter` (a view filter; empty: every record) takes,
  // read through a view of the file in the key's order, as the program's list reads them.
  std::string startReadingMatching(const std::string& filter);
  bool next(std::string& error);
  // After startReadingMatching: the records the filter takes, counted by the engine in one
  // query; -1 when only reading them counts them, or (with `error` set) on failure.
  long long countMatching(std::string& error);
  // Empty when a view of the open file takes `filter`, else why not.
  std::string filterRefusal(const std::string& filter);

  // Number of records of the open file (-1 with `error` set when it cannot be counted).
  long long recordCount(std::string& error);

 private:
  std::string path_, shown_;
  // The view that reading with a filter goes through; made when first needed.
  qor::View& view();

  quillet::DataRecord record_{};
  qor::File file_;
  std::unique_ptr<qor::View> view_;  // declared after file_: ends before it
  bool readingView_ = false;         // next() reads through view_
  bool inTransaction_ = false;
};

// The one-line message for the runtime's error state after a failed call on `path`.
std::string FileErrorMessage(const std::string& path);

}  // namespace kvd
