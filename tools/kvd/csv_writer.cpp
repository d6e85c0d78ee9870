/*
 * Rows become quoted text in one memory buffer, which is written out once it holds 64 KiB and
 * again, whatever is left, by finish(). After the first failed write nothing more reaches the
 * stream, and error() keeps that first cause.
 */
#include "tools/kvd/csv_writer.h"

#include <csv.h>

#include <cerrno>

namespace kvd {

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

void AppendRow(std::string& out, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& value = values[i];
    // Quoted, every quote doubled: at most twice the value and two quotes.
    const std::size_t start = out.size();
    // The 3-byte value a"b gets room for 8 bytes; csv_write fills 6 of them and the second resize
    // drops the other 2.
    out.resize(start + 2 * value.size() + 2);
    const std::size_t written = csv_write(out.data() + start, out.size() - start, value.data(), value.size());
    out.resize(start + written);
  }
  out += "\r\n";
}

}  // namespace

std::string CsvLine(const std::vector<std::string>& values) {
  std::string line;
  AppendRow(line, values);
  return line;
}

CsvWriter::CsvWriter(std::FILE* out) : out_(out) {}

CsvWriter::~CsvWriter() {
  if (!finished_) finish();
}

void CsvWriter::write(const std::vector<std::string>& values) {
  AppendRow(buffer_, values);
  if (buffer_.size() >= kFlushSize) flushBuffer();
}

void CsvWriter::flushBuffer() {
  // Cleared first, so that a failure that sets no errno is reported as EIO and not as some older
  // error.
  errno = 0;
  if (!buffer_.empty() && !failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
    failed_ = true;
    error_ = errno ? errno : EIO;
  }
  // Emptied after a failure too, so that further rows do not pile up in memory.
  buffer_.clear();
}

bool CsvWriter::finish() {
  finished_ = true;
  flushBuffer();
  errno = 0;
  if (!failed_ && std::fflush(out_) != 0) {
    failed_ = true;
    error_ = errno ? errno : EIO;
  }
  return !failed_;
}

}  // namespace kvd
