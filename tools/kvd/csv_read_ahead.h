// CsvReadAhead: the rows of a CsvReader, read on a thread of its own some rows ahead of
// the caller, so that parsing a file and adding its records to a data file go on at once
// (each takes about as long as the other).
//
//   kvd::CsvReadAhead rows(reader);  // the reader is read by the thread from now on
//   kvd::CsvRow row;
//   while (rows.next(row)) use(row);
//   if (!rows.error().empty()) fail(rows.error());
//
// The caller gets the rows in order, with their lines, and the reader's error after the
// last row it could read, exactly as from the reader itself. At most a few batches of rows
// are read ahead. The rows the caller is done with go back to the thread to be freed there,
// beside where they were made (freeing another thread's memory costs more). Destroying it
// stops the thread (it reads at most one more batch). next(), error() and bytesRead() are
// for one caller thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/kvd/csv_reader.h"

namespace kvd {

class CsvReadAhead {
 public:
  explicit CsvReadAhead(CsvReader& reader);
  ~CsvReadAhead();
  CsvReadAhead(const CsvReadAhead&) = delete;
  CsvReadAhead& operator=(const CsvReadAhead&) = delete;

  // As CsvReader::next: the next row, false after the last one and after an error.
  bool next(CsvRow& row);
  // The reader's error once next() answered false (empty at a clean end).
  const std::string& error() const { return error_; }
  // The input's bytes up to the rows handed out so far, and its size, for progress.
  std::uint64_t bytesRead() const { return bytesRead_; }
  std::uint64_t totalBytes() const { return totalBytes_; }

 private:
  struct Batch {
    std::vector<CsvRow> rows;
    std::uint64_t bytesRead = 0;  // the reader's position after them
    bool last = false;            // the reader had no row after them
    std::string error;            // its error then
  };
  void Read();

  CsvReader& reader_;
  const std::uint64_t totalBytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::vector<Batch> spent_;  // batches handed out, holding the caller's old rows
  bool stopping_ = false;

  Batch current_;
  std::size_t nextRow_ = 0;
  bool ended_ = false;
  std::string error_;
  std::uint64_t bytesRead_ = 0;
  std::thread thread_;  // last: starts once everything above is made
};

}  // namespace kvd
