// CsvReader: reads the rows of a CSV file one at a time, with the line on which each row
// and each value starts. Values are separated by commas; rows end with CR LF, LF or CR. A
// value may be quoted, with commas, line breaks (kept as they stand, CR LF too) and
// doubled quotes inside. A quote inside an unquoted value is one of its characters, as
// spreadsheet programs and hand-made files have it (37°36'37.8"N); text after a closing
// quote is refused, since it could be meant either way. A UTF-8 byte-order mark at the
// start is skipped. Blank lines between rows are skipped. Blanks around unquoted values
// are kept (they are data).
//
// A row is read in memory that its bytes bound: a row of more than kMostValues values,
// a value of more than kMostValueBytes bytes or a row of more than kMostRowBytes bytes
// (far more than a record of the data file can use) is read to its end, without its
// values, and handed over with `problem` saying which.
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
#include <string>
#include <string_view>
#include <vector>

namespace kvd {

struct CsvRow {
  std::size_t line = 0;                 // the line on which the row starts (from 1)
  std::vector<std::string> values;      // the values, unquoted, as bytes of the file
  std::vector<std::size_t> valueLines;  // the line on which each value starts
  std::string problem;                  // why the row was too large to read (values then empty)
};

class CsvReader {
 public:
  static constexpr std::size_t kMostValues = 256;
  static constexpr std::size_t kMostValueBytes = 4096;
  static constexpr std::size_t kMostRowBytes = 16384;

  CsvReader() = default;
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Opens a file for reading. False, with error() naming the file, when it cannot be read.
  bool open(const std::string& path);
  // Reads from a text held in memory (the name is used in messages).
  void openText(std::string name, std::string text);

  // Reads the next row into `row`. False at the end of the file, and after an error:
  // then error() is a one-line message "NAME:LINE: what is wrong" (an unterminated
  // quote, text after a closing quote, a read error).
  bool next(CsvRow& row);
  const std::string& error() const { return error_; }

  // Bytes consumed so far and the size of the input (0 when unknown), for progress.
  std::uint64_t bytesRead() const { return bytesRead_; }
  std::uint64_t totalBytes() const { return totalBytes_; }

 private:
  enum class State { ValueStart, Unquoted, Quoted, QuoteInQuoted };
  void reset(std::string name);
  bool fillChunk();
  void parseChunk();  // until a row is ready or the chunk is used up
  void finishInput();
  void countLineBreak(char c);
  void startRow();
  void append(std::string_view bytes);
  // Appends the bytes of `bytes` from `pos` up to the first of `stops` (or the end) to the
  // value; answers where it stopped.
  std::size_t appendUntil(std::string_view bytes, std::size_t pos, std::string_view stops);
  void endValue();
  void endRow();
  void refuseRow(std::string problem);
  void fail(std::size_t line, std::string_view what);

  std::string name_;
  std::FILE* file_ = nullptr;
  bool fromMemory_ = false;  // the whole input is in chunk_

  std::string chunk_;  // bytes read from the file, not yet parsed
  std::size_t chunkPos_ = 0;
  bool atEnd_ = false;     // the input has no more bytes
  bool finished_ = false;  // nothing more is read (the end, or an error)
  bool atStart_ = true;    // no byte seen yet (byte-order mark)

  State state_ = State::ValueStart;
  bool lastWasCr_ = false;     // a CR LF is one line break
  std::size_t line_ = 1;       // line of the byte being parsed
  bool inRow_ = false;         // a byte of the current row was seen
  std::size_t valueLine_ = 1;  // line on which the current value starts
  std::string value_;          // the current value so far
  std::size_t valueCount_ = 0, rowBytes_ = 0;
  CsvRow building_;
  std::deque<CsvRow> ready_;

  std::uint64_t bytesRead_ = 0;
  std::uint64_t totalBytes_ = 0;
  std::string error_;
};

}  // namespace kvd
