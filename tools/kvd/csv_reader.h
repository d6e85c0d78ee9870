// CsvReader: reads the rows of a CSV file (RFC 4180: quoted values with doubled quotes,
// commas and line breaks inside quotes; rows ended by CR LF, LF or CR) one at a time,
// with the line on which each row and each value starts. The parsing is libcsv's, in
// strict mode; this class feeds it the file line by line so that every row and every
// value knows its line. A UTF-8 byte-order mark at the start is skipped. Blank lines
// between rows are skipped. Blanks around unquoted values are kept (they are data).
//
//   kvd::CsvReader reader;
//   if (!reader.open("people.csv")) fail(reader.error());
//   kvd::CsvRow row;
//   while (reader.next(row)) use(row.line, row.values);
//   if (!reader.error().empty()) fail(reader.error());
//
// A reader is used by one thread at a time; it is not copyable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace kvd {

struct CsvRow {
  std::size_t line = 0;                 // the line on which the row starts (from 1)
  std::vector<std::string> values;      // the values, unquoted, as bytes of the file
  std::vector<std::size_t> valueLines;  // the line on which each value starts
};

class CsvReader {
 public:
  CsvReader();
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Opens a file for reading. False, with error() naming the file, when it cannot be read.
  bool open(const std::string& path);
  // Reads from a text held in memory (the name is used in messages).
  void openText(std::string name, std::string text);

  // Reads the next row into `row`. False at the end of the file, and after an error:
  // then error() is a one-line message "NAME:LINE: what is wrong" (an unterminated
  // quote, a quote inside an unquoted value, text after a closing quote, a read error).
  bool next(CsvRow& row);
  const std::string& error() const { return error_; }

  // Bytes consumed so far and the size of the input (0 when unknown), for progress.
  std::uint64_t bytesRead() const { return bytesRead_; }
  std::uint64_t totalBytes() const { return totalBytes_; }

 private:
  struct Callbacks;
  void reset(std::string name);
  bool fillChunk();
  bool feedNextLine();
  void feed(std::string_view bytes);
  void fail(std::size_t line, std::string_view what);

  std::string name_;
  std::FILE* file_ = nullptr;
  bool fromMemory_ = false;  // the whole input is in chunk_
  std::unique_ptr<csv_parser> parser_;

  std::string chunk_;  // bytes read from the file, not yet fed
  std::size_t chunkPos_ = 0;
  bool atEnd_ = false;      // the input has no more bytes
  bool finished_ = false;   // the parser has been finished (csv_fini)
  bool atStart_ = true;     // no byte seen yet (byte-order mark)
  bool pendingCr_ = false;  // the last line ended with CR: a following LF belongs to it

  std::size_t line_ = 1;       // line of the bytes being fed
  bool awaitingRow_ = true;    // no byte of the next row seen yet
  std::size_t rowLine_ = 1;    // line on which the current row starts
  std::size_t valueLine_ = 1;  // line on which the current value starts
  CsvRow building_;
  std::deque<CsvRow> ready_;

  std::uint64_t bytesRead_ = 0;
  std::uint64_t totalBytes_ = 0;
  std::string error_;
};

}  // namespace kvd
