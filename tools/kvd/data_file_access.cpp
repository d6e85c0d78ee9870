/*
 * Wraps the keyed-file driver's calls, which report through the runtime's error state, so that
 * callers get a message text instead. The wrappers read that state right after their call, before
 * another driver call can replace it. Records pass through the one buffer that file_ is bound to:
 * next() fills it and add() stores it. Reading goes either along the file's key or through a view
 * made on first use, and readingView_ tells next() which.
 */
#include "tools/kvd/data_file_access.h"

#include "platform/core/error_state.h"
#include "platform/storage/file_check.h"
#include "platform/storage/file_name.h"
#include "platform/storage/file_remove.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"

namespace kvd {

namespace {

// Seconds a transaction waits for another station that is writing.
constexpr int kTransactionWait = 10;
// Records a view fetches at once when reading a whole result in order.
constexpr int kReadingPage = 500;

std::string Outcome(const std::string& path) { return qor::ERRCODE() == 0 ? std::string() : FileErrorMessage(path); }

}  // namespace

// Needs the error state of the failed call still in place. With path "a.db", code 26 and the
// driver text "a.db: bad header", the name is cut off and put back once: "a.db: not a data file
// (bad header)".
std::string FileErrorMessage(const std::string& path) {
  const int code = qor::ERRCODE();
  const std::string driverCode = qor::FILEERRORCODE();
  std::string message = qor::FILEERRORMSG();
  if (code == qor::err::FileNotFound) return path + ": no such file";
  if (message.empty()) message = qor::ERROR();
  // The driver's messages mostly start with the file's name already.
  const std::string named = path + ": ";
  const bool startsNamed = message.rfind(named, 0) == 0;
  // SQLite's "not a database" (26): whatever the file is, it is not a data file.
  if (driverCode == "26")
    return named + "not a data file (" + (startsNamed ? message.substr(named.size()) : message) + ")";
  if (message.find(path) == std::string::npos) message = named + message;
  return message;
}

// The members are initialized in their declared order, so path_ is filled before shown_ is derived
// from it. The driver gets path_; messages use shown_.
DataFileAccess::DataFileAccess(std::string path)
    : path_(std::move(path)), shown_(qor::DisplayFileName(path_)), file_(quillet::DataFileDeclaration(), &record_) {
  file_.setName(path_);
}

bool DataFileAccess::exists(std::string& error) {
  const bool found = qor::FILE_EXISTS(file_);
  error = Outcome(shown_);
  return found;
}

long long DataFileAccess::storedBytes(std::string& error) {
  const long long bytes = qor::FILE_BYTES(file_);
  error = bytes < 0 ? FileErrorMessage(shown_) : std::string();
  return bytes;
}

DataFileAccess::~DataFileAccess() {
  rollback();
  close();
}

std::string DataFileAccess::create() {
  qor::FILE_CREATE(file_);
  return Outcome(shown_);
}

std::string DataFileAccess::openForReading() {
  qor::FILE_OPEN(file_, qor::OpenMode::ReadShared);
  return Outcome(shown_);
}

// Splits the driver's format text at its first ", ": "F, N" gives "... was N (file format F); it
// is read as it is". A text without a comma gives no note.
std::string DataFileAccess::earlierFormatNote() {
  const std::string format = qor::FILE_FORMAT(file_);
  const std::size_t comma = format.find(", ");
  if (comma == std::string::npos) return {};
  return shown_ + " was " + format.substr(comma + 2) + " (file format " + format.substr(0, comma) +
         "); it is read as it is";
}

std::string DataFileAccess::openForWriting() {
  qor::FILE_OPEN(file_, qor::OpenMode::ReadWriteShared);
  return Outcome(shown_);
}

// The view reads through the file, so it is closed first. The View object stays and is opened
// again by the next filtered reading.
void DataFileAccess::close() {
  if (view_) qor::FILE_CLOSE(*view_);
  readingView_ = false;
  qor::FILE_CLOSE(file_);
}

std::string DataFileAccess::createNew(qor::FileIdentity& made, bool& existed) {
  qor::FILE_CREATE_NEW(file_, made);
  existed = qor::ERRCODE() != 0 && qor::FILEERRORCODE() == "exists";
  return Outcome(shown_);
}

std::string DataFileAccess::removeUnchanged(const qor::FileIdentity& made) {
  qor::FILE_REMOVE_UNCHANGED(file_, made);
  return Outcome(shown_);
}

std::string DataFileAccess::beginTransaction() {
  // Every run adds all its records in one transaction: a file without records gets its
  // key's index made once at the commit rather than record by record (bulk_add.h).
  qor::FILE_SEND(file_, "BULKADD=on");
  qor::FILE_SET_PROPERTY(file_, qor::prop::Transaction, 0, "1");
  if (qor::ERRCODE() != 0) return FileErrorMessage(shown_);
  qor::LOGOUT(kTransactionWait);
  if (qor::ERRCODE() != 0) return FileErrorMessage(shown_);
  // Set only once LOGOUT has succeeded, so after a failed start commit() and rollback() do
  // nothing.
  inTransaction_ = true;
  return {};
}

std::string DataFileAccess::commit() {
  if (!inTransaction_) return {};
  // Cleared before COMMIT, so a later rollback(), including the destructor's, sends no ROLLBACK
  // whatever the outcome.
  inTransaction_ = false;
  qor::COMMIT();
  return Outcome(shown_);
}

void DataFileAccess::rollback() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  qor::ROLLBACK();
}

DataFileAccess::Adding DataFileAccess::add() {
  qor::FILE_ADDf(file_);
  // A duplicate key sets both members: the error text is filled in as for other failures.
  return {Outcome(shown_), qor::ERRCODE() == qor::err::DuplicateKey};
}

std::string DataFileAccess::startReadingByLastName() {
  readingView_ = false;
  // Reading the whole file in order: read ahead many records per query.
  qor::FILE_SEND(file_, "QUICKSCAN=on");
  qor::FILE_SETk(file_.key(1));
  return Outcome(shown_);
}

qor::View& DataFileAccess::view() {
  if (!view_) view_ = std::make_unique<qor::View>(file_);
  return *view_;
}

// The test is made by setting the filter on the view, where an accepted one stays in force.
// startReadingMatching() relies on this and sets the filter nowhere else.
std::string DataFileAccess::filterRefusal(const std::string& filter) {
  qor::FILE_SET_PROPERTY(view(), qor::prop::ViewFilter, 0, filter);
  if (qor::ERRCODE() == 0) return {};
  std::string why = qor::FILEERRORMSG();
  if (why.empty()) why = qor::ERROR();
  return "the filter " + filter + " cannot be read: " + why;
}

std::string DataFileAccess::startReadingMatching(const std::string& filter) {
  if (filter.empty()) return startReadingByLastName();
  qor::View& v = view();
  qor::FILE_OPEN(v);
  // An earlier filtered reading leaves the view open until close(), so AlreadyOpen counts as
  // success here.
  if (qor::ERRCODE() != 0 && qor::ERRCODE() != qor::err::AlreadyOpen) return FileErrorMessage(shown_);
  // Every record of the result is read once, in order: large pages, none kept behind.
  qor::FILE_BUFFER(v, kReadingPage, 0, 0, 0);
  qor::FILE_SET_PROPERTY(v, qor::prop::ViewOrder, 0, quillet::kByLnameOrder);
  if (qor::ERRCODE() != 0) return FileErrorMessage(shown_);
  if (std::string refused = filterRefusal(filter); !refused.empty()) return shown_ + ": " + refused;
  qor::VIEW_SETvl(v, 0);
  if (qor::ERRCODE() != 0) return FileErrorMessage(shown_);
  readingView_ = true;
  return {};
}

// Without a filtered reading the answer is -1 and `error` is left untouched, which tells the
// caller to count by reading.
long long DataFileAccess::countMatching(std::string& error) {
  if (!readingView_) return -1;
  const long long count = qor::VIEW_RECORDS(*view_);
  if (count < 0 && qor::ERRCODE() != 0) error = FileErrorMessage(shown_);
  return count;
}

bool DataFileAccess::next(std::string& error) {
  if (readingView_) {
    qor::FILE_NEXT(*view_);
  } else {
    qor::FILE_NEXT(file_);
  }
  const int code = qor::ERRCODE();
  if (code == 0) return true;
  // NoRecord is the normal end and does not touch `error`, so the caller must pass it in empty to
  // tell the end from a failure.
  if (code != qor::err::NoRecord) error = FileErrorMessage(shown_);
  return false;
}

long long DataFileAccess::recordCount(std::string& error) {
  const long long count = qor::RECORDS(file_);
  if (qor::ERRCODE() != 0) {
    error = FileErrorMessage(shown_);
    return -1;
  }
  return count;
}

}  // namespace kvd
