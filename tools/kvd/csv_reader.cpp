/*
 * Parses CSV with libcsv and delivers rows that know the line each of their values starts on.
 * next() feeds the input one line at a time until a callback has put a finished row into ready_;
 * Value() and Row() assemble that row in building_. Feeding by lines is what lets the callbacks
 * take the current line from line_. At the end of input csv_fini() flushes a last row that has no
 * line break. After an error finished_ stays set until the reader is opened again.
 */
#include "tools/kvd/csv_reader.h"

#include <csv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kvd {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks are data in RFC 4180: libcsv must not trim any.
int NoSpace(unsigned char) { return 0; }

void InitParser(csv_parser* parser) {
  // CSV_STRICT makes csv_parse() stop at a misplaced quote, and CSV_STRICT_FINI makes csv_fini()
  // fail inside an open quoted value; feed() and next() build their error messages on these two.
  csv_init(parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(parser, NoSpace);
}

}  // namespace

// The libcsv callbacks: a value ended, a row ended.
struct CsvReader::Callbacks {
  static void Value(void* bytes, std::size_t size, void* data) {
    auto& reader = *static_cast<CsvReader*>(data);
    reader.building_.values.emplace_back(static_cast<const char*>(bytes), size);
    reader.building_.valueLines.push_back(reader.valueLine_);
    // The next value starts where this one ended (after its comma).
    reader.valueLine_ = reader.line_;
  }
  static void Row(int, void* data) {
    auto& reader = *static_cast<CsvReader*>(data);
    reader.building_.line = reader.rowLine_;
    reader.ready_.push_back(std::move(reader.building_));
    reader.building_ = CsvRow();
    reader.awaitingRow_ = true;
  }
};

CsvReader::CsvReader() : parser_(std::make_unique<csv_parser>()) { InitParser(parser_.get()); }

CsvReader::~CsvReader() {
  csv_free(parser_.get());
  if (file_) std::fclose(file_);
}

void CsvReader::reset(std::string name) {
  csv_free(parser_.get());
  InitParser(parser_.get());
  if (file_) std::fclose(file_);
  file_ = nullptr;
  name_ = std::move(name);
  fromMemory_ = false;
  chunk_.clear();
  chunkPos_ = 0;
  atEnd_ = finished_ = pendingCr_ = false;
  atStart_ = awaitingRow_ = true;
  line_ = rowLine_ = valueLine_ = 1;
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
  if (::fstat(::fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
    error_ = path + ": is a folder, not a file";
    finished_ = true;
    return false;
  }
  // Only a regular file has a size to go by. For a pipe totalBytes_ stays 0, which RunImport turns
  // into a progress of -1 instead of dividing by it.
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

void CsvReader::feed(std::string_view bytes) {
  const std::size_t used = csv_parse(parser_.get(), bytes.data(), bytes.size(), Callbacks::Value, Callbacks::Row, this);
  bytesRead_ += bytes.size();
  if (used != bytes.size()) {
    const int code = csv_error(parser_.get());
    if (code == CSV_EPARSE) {
      // Finished values are already in building_, so with two of them the error is in column 3.
      fail(line_, "column " + std::to_string(building_.values.size() + 1) +
                      ": a quote inside an unquoted value, or text after a closing quote");
    } else {
      fail(line_, csv_strerror(code));
    }
  }
}

// Feeds the bytes of one line (with its line break) to the parser, so that the callbacks
// it triggers know the line. Returns false when the input has no more bytes.
bool CsvReader::feedNextLine() {
  if (chunkPos_ >= chunk_.size() && (atEnd_ || !fillChunk())) return false;

  std::string_view rest(chunk_.data() + chunkPos_, chunk_.size() - chunkPos_);
  if (atStart_) {
    atStart_ = false;
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      // The mark is counted here because it never passes through feed(). Returning at once leaves
      // the rest to the next call, which also copes with a chunk that held nothing else.
      chunkPos_ += kByteOrderMark.size();
      bytesRead_ += kByteOrderMark.size();
      return true;
    }
  }
  if (pendingCr_) {
    pendingCr_ = false;
    if (rest.front() == '\n') {  // the LF of a CR LF split between two chunks
      // The CR has already raised line_, so this LF must not raise it again. It is still fed to
      // the parser, since inside a quoted value it is data.
      feed(rest.substr(0, 1));
      ++chunkPos_;
      return true;
    }
  }

  std::size_t end = rest.find_first_of("\r\n");
  bool lineEnds = end != std::string_view::npos;
  if (lineEnds) {
    // CR, LF and CR LF each end a line. In "a,b\r\nc" the CR is at index 3, end becomes 5, and the
    // piece takes both break characters with it.
    if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ++end;
    else if (rest[end] == '\r' && end + 1 == rest.size()) pendingCr_ = true;
    ++end;
  } else {
    end = rest.size();
  }
  const std::string_view piece = rest.substr(0, end);
  if (awaitingRow_ && piece.find_first_not_of("\r\n") != std::string_view::npos) {
    awaitingRow_ = false;
    rowLine_ = valueLine_ = line_;
  }
  feed(piece);
  chunkPos_ += end;
  // Raised only after feed(), whose callbacks and errors use the number of the line being fed. A
  // piece cut off by the end of a chunk leaves it alone, as the line goes on in the next chunk.
  if (lineEnds) ++line_;
  return true;
}

bool CsvReader::next(CsvRow& row) {
  while (ready_.empty() && !finished_) {
    if (feedNextLine()) continue;
    if (finished_) break;  // a read error
    // Set before csv_fini() so that the flush happens once. The flush may still put a last row
    // into ready_, which is why ready_ is looked at again after the loop.
    finished_ = true;
    if (csv_fini(parser_.get(), Callbacks::Value, Callbacks::Row, this) != 0) {
      fail(valueLine_, "column " + std::to_string(building_.values.size() + 1) +
                           ": unterminated quote (the quoted value that starts on this line never ends)");
    }
  }
  if (ready_.empty()) return false;
  row = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace kvd
