// View: an ordered, filtered reading of a primary file, with read-ahead by pages.
//
// A view reads the records of its primary file in the order of its order text (property
// 31974) and passes only those for which its filter text (property 31928) holds; records
// are read into the primary file's record buffer and become its current record (so a
// FILE_PUTf of the file rewrites the record read through the view). An order whose terms
// are the leading components of a declared key, in the key's directions or all reversed,
// reads through that key's index with keyset seeks; an empty order reads in the file's own
// order. Filter conditions that bound the order's first term by a literal (=, <, >, <=,
// >=, and SUB(term, 1, n) = 'text'; UPPER('text') counts as the literal 'TEXT'; under a
// key that ignores case also field = 'text' and SUB(field, 1, n) = 'text') also narrow
// the index range read (view_range.h); every record is still judged by the whole filter.
// Any other order (terms of any expressions, each ascending or descending) reads through
// a sorted temporary index of the view (sorted_order.h), built at the first read: the
// records come in the terms' order (texts blank-padded, byte by byte in Windows-1252;
// numbers numerically), records of equal values in record-number order, and a backward
// read is the exact reverse. Such an order costs one scan of the file when it is set and
// after another station's commit; this station's writes are brought in record by record.
//
// Calls set the runtime's error state like the file services (file_services.h); a text
// that does not parse is refused with 90 and a message that says why and where (the view
// then keeps no filter, or reads in the file's own order). Views over several files
// (joins) are not supported.
//
// Thread safety: as the primary file's. A view must not outlive its primary file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/file.h"
#include "platform/storage/open_mode.h"
#include "platform/storage/properties.h"

namespace qor {

class View {
 public:
  explicit View(File& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  File& primary() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens the view (ReadWriteDenyWrite is the usual; the access comes from the primary file, which
// must be open: else 90). Opening an open view gives 52. The view starts before its first
// record.
void FILE_OPEN(View& view, OpenMode mode = OpenMode::ReadWriteDenyWrite);
void FILE_CLOSE(View& view);
// The view's page buffer, in pages of pageSize records (at least 1): a read that goes to
// the file fetches 1 + pagesAhead pages in one query; up to pagesBehind pages on the side
// the reading comes from are kept, so that reading back over them is served from memory.
// Records served from the buffer are as they were when fetched: a change by another
// station is seen once they are fetched again, after FILE_FLUSH, a write of this station,
// a new place (VIEW_SETvl, VIEW_RESETvf, FILE_RESETf), a new order or filter, or once
// they are older than timeoutSeconds; a timeout of 0 (or less) sets no age limit. A held
// read (FILE_HOLDf of the primary file) always fetches its record. Negative page counts
// count as 0. Drops what the buffer held.
void FILE_BUFFER(View& view, int pageSize, int pagesBehind, int pagesAhead, int timeoutSeconds);
// Places the view: n = 0 before its first record (a FILE_PREV then reads the last); n > 0
// at the values the first n order terms have in the primary record buffer (FILE_NEXT
// reads the first record not below them, FILE_PREV the last one not above them).
void VIEW_SETvl(View& view, int n);
// Places the view at `file`'s (its primary file's) current record: FILE_NEXT reads it.
void VIEW_RESETvf(View& view, File& file);
// The next / previous record that passes the filter; 33 at the end.
void FILE_NEXT(View& view);
void FILE_PREV(View& view);
// Drops the pages read ahead (the next read sees the file as it is now).
void FILE_FLUSH(View& view);
// The next read of the view watches its record (see FILE_WATCH of files).
void FILE_WATCH(View& view);
// Positions in the view's order: as FILE_POSITIONk / FILE_RESETk / FILE_REGETk of a
// file (at most 512 characters; RESET then NEXT reads the named record or, when it is
// gone, the one after its place).
std::string FILE_POSITIONf(View& view);
void FILE_RESETf(View& view, std::string_view position);
// Places the view just past the record `position` names, as though that record had just
// been read: FILE_NEXT reads the one after it, FILE_PREV the one before it (also when the
// record is gone or no longer passes the filter). Reading on from a record already shown
// then reads no record twice.
void FILE_RESET_PASTf(View& view, std::string_view position);
void FILE_REGETf(View& view, std::string_view position);
// The number of records the view's filter passes, counted by the engine in one query,
// through the search index and the key's index where they serve: for a filter whose
// conditions (joined by AND) all ask a text field, or UPPER of one, to hold a text
// (INSTRING('t', F, 1, 1) <> 0), to begin with one (SUB(F, 1, n) = 't') or to be one
// (F = 't'). -1 (ERRCODE() 0) for any other filter: only reading its records counts them.
// -1 with the error set on failure. The view's place is unchanged.
std::int64_t VIEW_RECORDS(View& view);
// 29477 file count ("1"), 29478 index 1: the primary file's label(); 31974 order and
// 31928 filter (readable and writable).
std::string FILE_GET_PROPERTY(View& view, int property, int index = 0);
void FILE_SET_PROPERTY(View& view, int property, int index, std::string_view value);

}  // namespace qor
