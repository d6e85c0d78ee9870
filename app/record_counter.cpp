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

// Read only, every other station may read and write meanwhile.
constexpr int kReadShared = 0x40;

// Read through a view in large pages, none kept behind: every record is read once.
constexpr int kCountingPage = 500;

std::int64_t CountMatching(qor::File& file, const std::string& filter, const std::function<bool()>& givenUp) {
  qor::View view(file);
  qor::FILE_OPEN(view);
  if (qor::ERRCODE() != 0 && qor::ERRCODE() != qor::err::AlreadyOpen) return RecordCounter::kUnknown;
  qor::FILE_BUFFER(view, kCountingPage, 0, 0, 0);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
  if (qor::ERRCODE() != 0) return RecordCounter::kUnknown;
  qor::VIEW_SETvl(view, 0);
  std::int64_t count = 0;
  for (qor::FILE_NEXT(view); qor::ERRCODE() == 0 && !givenUp(); qor::FILE_NEXT(view)) ++count;
  const bool counted = qor::ERRCODE() == qor::err::NoRecord;
  qor::FILE_CLOSE(view);
  return counted ? count : RecordCounter::kUnknown;
}

std::int64_t CountRecords(const std::string& fileName, const std::string& filter, const std::function<bool()>& givenUp) {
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
    count = CountMatching(file, filter, givenUp);
  }
  qor::FILE_CLOSE(file);
  return count;
}

}  // namespace

RecordCounter::~RecordCounter() {
  {
    std::lock_guard lock(publishing_);
    ++latest_;  // gives up the count that runs
  }
  JoinGivenUp(true);
}

void RecordCounter::JoinGivenUp(bool wait) {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!wait && !it->ended->load()) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers_.erase(it);
  }
}

void RecordCounter::Start(std::string fileName, std::string filter, int thread, int event) {
  std::uint64_t number;
  {
    std::lock_guard lock(publishing_);
    number = ++latest_;  // gives up the count before
    count_ = kUnknown;
    counting_ = true;
  }
  JoinGivenUp(false);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([this, number, ended, fileName = std::move(fileName), filter = std::move(filter), thread, event] {
    const auto givenUp = [this, number] { return latest_.load() != number; };
    const std::int64_t count = CountRecords(fileName, filter, givenUp);
    {
      std::lock_guard lock(publishing_);
      if (!givenUp()) {
        count_ = count;
        counting_ = false;
        qor::POST(event, 0, thread);
      }
    }
    ended->store(true);
  });
  workers_.push_back({std::move(worker), std::move(ended)});
}

}  // namespace quillet
