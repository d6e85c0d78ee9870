#include "app/record_counter.h"

#include "app/data_file.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/ui/events.h"

namespace quillet {

namespace {

// Read only, every other station may read and write meanwhile.
constexpr int kReadShared = 0x40;

std::int64_t CountRecords(const std::string& fileName) {
  DataRecord record{};
  qor::File file(DataFileDeclaration(), &record);
  file.setName(fileName);
  qor::FILE_OPEN(file, kReadShared);
  if (qor::ERRCODE() != 0) return RecordCounter::kUnknown;
  const std::int64_t count = qor::RECORDS(file);
  const bool counted = qor::ERRCODE() == 0;
  qor::FILE_CLOSE(file);
  return counted ? count : RecordCounter::kUnknown;
}

}  // namespace

RecordCounter::~RecordCounter() { Join(); }

void RecordCounter::Join() {
  if (worker_.joinable()) worker_.join();
}

void RecordCounter::Start(std::string fileName, int thread, int event) {
  Join();
  count_ = kUnknown;
  counting_ = true;
  worker_ = std::thread([this, fileName = std::move(fileName), thread, event] {
    count_ = CountRecords(fileName);
    counting_ = false;
    qor::POST(event, 0, thread);
  });
}

}  // namespace quillet
