#include "app/record_counter.h"

#include <functional>

#include "app/data_file.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/view.h"
#include "platform/ui/events.h"

namespace quillet {

namespace {

// Read through a view in large pages, none kept behind: every record is read once.
constexpr int kCountingPage = 500;

// The page cache of the counting handle, 256 KiB: a count reads every record once, so
// beyond the index's and the table's upper pages a cache holds pages that are never read
// again, and the default of 2 MB would fill on a large file beside the window's own. On
// 10^7 records both counts take as long with it as with 2 MB (with 64 KiB a filtered one
// takes longer).
constexpr const char* kCountingCache = "CACHE=256";

std::int64_t CountMatching(qor::File& file, const std::string& filter, const std::function<bool()>& givenUp) {
  qor::View view(file);
  qor::FILE_OPEN(view);
  if (qor::ERRCODE() != 0 && qor::ERRCODE() != qor::err::AlreadyOpen) return RecordCounter::kUnknown;
  qor::FILE_BUFFER(view, kCountingPage, 0, 0, 0);
  // In the key's order, so that a range of it that the filter implies is counted in its index.
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, kByLnameOrder);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
  if (qor::ERRCODE() != 0) return RecordCounter::kUnknown;
  // A filter the engine counts in one query needs no record read.
  if (const std::int64_t counted = qor::VIEW_RECORDS(view); counted >= 0 || qor::ERRCODE() != 0) {
    qor::FILE_CLOSE(view);
    return counted >= 0 ? counted : RecordCounter::kUnknown;
  }
  qor::VIEW_SETvl(view, 0);
  std::int64_t count = 0;
  for (qor::FILE_NEXT(view); qor::ERRCODE() == 0 && !givenUp(); qor::FILE_NEXT(view)) ++count;
  const bool counted = qor::ERRCODE() == qor::err::NoRecord;
  qor::FILE_CLOSE(view);
  return counted ? count : RecordCounter::kUnknown;
}

// The records of the file that `filter` lets through, and (with a filter) of the whole file
// in `total`.
std::int64_t CountRecords(const std::string& fileName, const std::string& filter, const std::function<bool()>& givenUp,
                          std::int64_t& total) {
  total = RecordCounter::kUnknown;
  DataRecord record{};
  qor::File file(DataFileDeclaration(), &record);
  file.setName(fileName);
  qor::FILE_SEND(file, kCountingCache);
  qor::FILE_OPEN(file, qor::OpenMode::ReadShared);
  if (qor::ERRCODE() != 0) return RecordCounter::kUnknown;
  std::int64_t count = RecordCounter::kUnknown;
  if (filter.empty()) {
    count = qor::RECORDS(file);
    if (qor::ERRCODE() != 0) count = RecordCounter::kUnknown;
  } else {
    count = CountMatching(file, filter, givenUp);
    if (count != RecordCounter::kUnknown) total = qor::RECORDS(file);
    if (qor::ERRCODE() != 0) total = RecordCounter::kUnknown;
  }
  qor::FILE_CLOSE(file);
  return count;
}

}  // namespace

RecordCounter::~RecordCounter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  asked_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void RecordCounter::Start(std::string fileName, std::string filter, int thread, int event) {
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t number = ++latest_;  // gives up the count before
    pending_ = Request{std::move(fileName), std::move(filter), thread, event, number};
    count_ = kUnknown;
    total_ = kUnknown;
    counting_ = true;
  }
  asked_.notify_all();
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

void RecordCounter::Work() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return ending_ || pending_.has_value(); });
      if (ending_) return;
      request = std::move(*pending_);
      pending_.reset();
    }
    const auto givenUp = [this, number = request.number] { return ending_ || latest_.load() != number; };
    std::int64_t total = kUnknown;
    const std::int64_t count = CountRecords(request.fileName, request.filter, givenUp, total);
    std::lock_guard lock(mutex_);
    if (givenUp()) continue;
    count_ = count;
    total_ = total;
    counting_ = false;
    qor::POST(request.event, 0, request.thread);
  }
}

}  // namespace quillet
