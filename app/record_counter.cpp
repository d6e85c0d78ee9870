#include "app/record_counter.h"

#include "app/data_file.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/view.h"
#include "platform/ui/events.h"

namespace quillet {

namespace {

// Read only, every other station may read and write meanwhile.
constexpr int kReadShared = 0x40;

// Read through a view in large pages, none kept behind: every record is read once.
constexpr int kCountingPage = 500;

std::int64_t CountMatching(qor::File& file, const std::string& filter, const std::atomic<bool>& stopping) {
  qor::View view(file);
  qor::FILE_OPEN(view);
  if (qor::ERRCODE() != 0 && qor::ERRCODE() != qor::err::AlreadyOpen) return RecordCounter::kUnknown;
  qor::FILE_BUFFER(view, kCountingPage, 0, 0, 0);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
  if (qor::ERRCODE() != 0) return RecordCounter::kUnknown;
  qor::VIEW_SETvl(view, 0);
  std::int64_t count = 0;
  for (qor::FILE_NEXT(view); qor::ERRCODE() == 0 && !stopping.load(); qor::FILE_NEXT(view)) ++count;
  const bool counted = qor::ERRCODE() == qor::err::NoRecord;
  qor::FILE_CLOSE(view);
  return counted ? count : RecordCounter::kUnknown;
}

std::int64_t CountRecords(const std::string& fileName, const std::string& filter, const std::atomic<bool>& stopping) {
  DataRecord record{};
  qor::File file(DataFileDeclaration(), &record);
  file.setName(fileName);
  qor::FILE_OPEN(file, kReadShared);
  if (qor::ERRCODE() != 0) return RecordCounter::kUnknown;
  std::int64_t count = RecordCounter::kUnknown;
  if (filter.empty()) {
    count = qor::RECORDS(file);
    if (qor::ERRCODE() != 0) count = RecordCounter::kUnknown;
  } else {
    count = CountMatching(file, filter, stopping);
  }
  qor::FILE_CLOSE(file);
  return count;
}

}  // namespace

RecordCounter::~RecordCounter() { Stop(); }

void RecordCounter::Stop() {
  stopping_ = true;
  if (worker_.joinable()) worker_.join();
  stopping_ = false;
}

void RecordCounter::Start(std::string fileName, std::string filter, int thread, int event) {
  Stop();
  count_ = kUnknown;
  counting_ = true;
  worker_ = std::thread([this, fileName = std::move(fileName), filter = std::move(filter), thread, event] {
    const std::int64_t count = CountRecords(fileName, filter, stopping_);
    if (stopping_) return;  // given up: a new count or the window's end replaces it
    count_ = count;
    counting_ = false;
    qor::POST(event, 0, thread);
  });
}

}  // namespace quillet
