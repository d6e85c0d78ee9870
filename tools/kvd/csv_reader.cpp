/*
 * Turns a stream of bytes into CSV rows with a state machine that takes its input a chunk at a
 * time. next() fills the chunk and calls parseChunk() until a row is in ready_ or nothing more can
 * be read, then finishInput() settles what is still open. The state, the value so far and the line
 * count live in members, so a value, a doubled quote or a CR LF may be split between two chunks.
 * Errors end the reading, while an oversized row is only marked and the rows after it are still
 * read.
 */
#include "tools/kvd/csv_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kvd {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

CsvReader::~CsvReader() {
  if (file_) std::fclose(file_);
}

// Puts every member back to its starting value, so a reader can be opened again after an end or an
// error.
void CsvReader::reset(std::string name) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  name_ = std::move(name);
  fromMemory_ = false;
  chunk_.clear();
  chunkPos_ = 0;
  atEnd_ = finished_ = lastWasCr_ = inRow_ = false;
  atStart_ = true;
  state_ = State::ValueStart;
  line_ = valueLine_ = 1;
  value_.clear();
  valueCount_ = rowBytes_ = 0;
  building_ = CsvRow();
  ready_.clear();
  bytesRead_ = totalBytes_ = 0;
  error_.clear();
}

bool CsvReader::open(const std::string& path) {
  reset(path);
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error_ = path + ": " + (errno == ENOENT ? std::string("no such file") : std::strerror(errno));
    finished_ = true;
    return false;
  }
  struct stat info {};
  // fopen may succeed on a folder and only the reads fail, so folders are refused here with a
  // clearer message.
  if (::fstat(::fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
    error_ = path + ": is a folder, not a file";
    finished_ = true;
    return false;
  }
  // Only a regular file has a size known beforehand; for a pipe totalBytes_ stays 0.
  if (S_ISREG(info.st_mode)) totalBytes_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

void CsvReader::openText(std::string name, std::string text) {
  reset(std::move(name));
  totalBytes_ = text.size();
  chunk_ = std::move(text);
  fromMemory_ = true;
}

void CsvReader::fail(std::size_t line, std::string_view what) {
  error_ = name_ + ":" + std::to_string(line) + ": " + std::string(what);
  finished_ = true;
  ready_.clear();
}

// Overwrites chunk_, so it may be called only when chunkPos_ has reached its end. A text in memory
// is already the whole input, so here it just ends.
bool CsvReader::fillChunk() {
  if (fromMemory_ || !file_) {
    atEnd_ = true;
    return false;
  }
  chunk_.resize(kChunkSize);
  const std::size_t got = std::fread(chunk_.data(), 1, kChunkSize, file_);
  chunk_.resize(got);
  chunkPos_ = 0;
  if (got == 0) {
    if (std::ferror(file_)) fail(line_, std::string("cannot read: ") + std::strerror(errno));
    atEnd_ = true;
    return false;
  }
  return true;
}

void CsvReader::countLineBreak(char c) {
  // In CR LF the CR counts and the LF after it does not, while LF LF counts twice. This holds only
  // if each other byte clears lastWasCr_; otherwise the LF in CR, "ab", LF would be missed.
  if (c == '\r' || !lastWasCr_) ++line_;
  lastWasCr_ = c == '\r';
}

void CsvReader::startRow() {
  inRow_ = true;
  building_.line = valueLine_ = line_;
}

void CsvReader::refuseRow(std::string problem) {
  // A non-empty problem makes append() and endValue() drop what follows, while parsing goes on to
  // find the end of the row. building_.line stays, so the row can still be reported by its line.
  building_.problem = std::move(problem);
  building_.values = {};
  building_.valueLines = {};
  value_ = std::string();
}

void CsvReader::append(std::string_view bytes) {
  if (bytes.empty() || !building_.problem.empty()) return;
  rowBytes_ += bytes.size();
  // Checked before the bytes are added, so value_ never outgrows the limit: 4096 bytes pass, 4097
  // do not. rowBytes_ counts bytes of values, without separating commas or enclosing quotes.
  if (value_.size() + bytes.size() > kMostValueBytes) {
    refuseRow("column " + std::to_string(valueCount_ + 1) + ": more than " + std::to_string(kMostValueBytes) +
              " bytes in one value; the row is not read");
  } else if (rowBytes_ > kMostRowBytes) {
    refuseRow("more than " + std::to_string(kMostRowBytes) + " bytes in the row; it is not read");
  } else {
    value_.append(bytes);
  }
}

std::size_t CsvReader::appendUntil(std::string_view bytes, std::size_t pos, std::string_view stops) {
  const std::size_t end = std::min(bytes.find_first_of(stops, pos), bytes.size());
  // Left alone when no byte was passed: between the CR and LF of a quoted line break, the LF must
  // still see the CR.
  if (end > pos) lastWasCr_ = false;
  append(bytes.substr(pos, end - pos));
  return end;
}

void CsvReader::endValue() {
  // valueCount_ is the number of values already ended, so the 256th value finds 255 and is kept,
  // and the 257th finds 256 and is refused.
  if (building_.problem.empty() && valueCount_ == kMostValues) {
    refuseRow("more than " + std::to_string(kMostValues) + " values in the row; it is not read");
  }
  if (building_.problem.empty()) {
    building_.values.push_back(std::move(value_));
    building_.valueLines.push_back(valueLine_);
  }
  value_.clear();
  ++valueCount_;
  // The next value starts where this one ended (after its comma).
  valueLine_ = line_;
}

void CsvReader::endRow() {
  // line_ and lastWasCr_ are not reset, since the LF of the CR LF that ended this row may come
  // next.
  ready_.push_back(std::move(building_));
  building_ = CsvRow();
  valueCount_ = rowBytes_ = 0;
  inRow_ = false;
  state_ = State::ValueStart;
}

void CsvReader::parseChunk() {
  const std::string_view bytes(chunk_);
  std::size_t pos = chunkPos_;
  if (atStart_) {
    atStart_ = false;
    if (bytes.substr(pos, kByteOrderMark.size()) == kByteOrderMark) pos += kByteOrderMark.size();
  }
  while (pos < bytes.size() && ready_.empty() && !finished_) {
    const char c = bytes[pos];
    switch (state_) {
      case State::ValueStart:
        if (IsLineBreak(c)) {
          // Else a blank line, or the LF of a CR LF that ended the row.
          if (inRow_) {
            // Reached when a comma came just before the line break: the row "a," has two values,
            // the second empty.
            endValue();
            endRow();
          }
          countLineBreak(c);
          ++pos;
          break;
        }
        if (!inRow_) startRow();
        lastWasCr_ = false;
        if (c == ',') {
          endValue();
          ++pos;
        } else if (c == '"') {
          state_ = State::Quoted;
          ++pos;
        } else {
          // The byte is not consumed; the Unquoted case meets it again at the same position.
          state_ = State::Unquoted;
        }
        break;
      case State::Unquoted: {
        // A quote here is a character of the value.
        pos = appendUntil(bytes, pos, ",\r\n");
        // The chunk ended inside the value. The state stays, so the next chunk carries on with it.
        if (pos == bytes.size()) break;
        endValue();
        state_ = State::ValueStart;
        if (bytes[pos] != ',') {
          endRow();
          countLineBreak(bytes[pos]);
        }
        ++pos;
        break;
      }
      case State::Quoted: {
        pos = appendUntil(bytes, pos, "\"\r\n");
        if (pos == bytes.size()) break;
        if (bytes[pos] == '"') {
          state_ = State::QuoteInQuoted;
          lastWasCr_ = false;
        } else {
          append(bytes.substr(pos, 1));  // a line break inside the value, kept as it is
          countLineBreak(bytes[pos]);
        }
        ++pos;
        break;
      }
      case State::QuoteInQuoted:
        // The byte after a quote decides what the quote was: in "a""b" the second one makes it a
        // single quote character in the value, while a comma or line break makes it the closing
        // one.
        if (c == '"') {
          append("\"");
          state_ = State::Quoted;
          lastWasCr_ = false;
        } else if (c == ',') {
          endValue();
          state_ = State::ValueStart;
          lastWasCr_ = false;
        } else if (IsLineBreak(c)) {
          endValue();
          endRow();
          countLineBreak(c);
        } else {
          fail(line_, "column " + std::to_string(valueCount_ + 1) +
                          ": text after a closing quote (a quote inside a quoted value is written twice)");
          break;
        }
        ++pos;
        break;
    }
  }
  bytesRead_ += pos - chunkPos_;
  chunkPos_ = pos;
}

void CsvReader::finishInput() {
  finished_ = true;
  // Only an open quote is an error at the end of the input. A last row without a line break is
  // handed out like the others.
  if (state_ == State::Quoted) {
    fail(valueLine_, "column " + std::to_string(valueCount_ + 1) +
                         ": unterminated quote (the quoted value that starts on this line never ends)");
    return;
  }
  if (inRow_) {
    endValue();
    endRow();
  }
}

bool CsvReader::next(CsvRow& row) {
  while (ready_.empty() && !finished_) {
    // A failed read has already set finished_ through fail(), so finishInput() is skipped and the
    // half-read row is not handed out as a whole one.
    if (chunkPos_ >= chunk_.size() && (atEnd_ || !fillChunk())) {
      if (!finished_) finishInput();  // else a read error
      break;
    }
    parseChunk();
  }
  // Tests ready_ rather than finished_, since finishInput() may set finished_ and still leave a
  // last row to hand out.
  if (ready_.empty()) return false;
  row = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace kvd
