#include "app/change_watcher.h"

#include "app/data_file.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/ui/events.h"

namespace quillet {

namespace {

// The watching handle reads no record: the smallest page cache does, and a busy file is
// asked again at the next interval rather than waited for.
constexpr const char* kWatchingCache = "CACHE=64";
constexpr const char* kNoWaiting = "Recover=0";

}  // namespace

ChangeWatcher::~ChangeWatcher() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  woken_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ChangeWatcher::Start(std::string fileName, int thread, int event) {
  if (worker_.joinable()) return;
  worker_ = std::thread([this, fileName = std::move(fileName), thread, event] { Work(fileName, thread, event); });
}

void ChangeWatcher::Work(const std::string& fileName, int thread, int event) {
  DataRecord record{};
  qor::File file(DataFileDeclaration(), &record);
  file.setName(fileName);
  qor::FILE_SEND(file, kWatchingCache);
  qor::FILE_SEND(file, kNoWaiting);
  bool open = false;
  std::string seen;  // the version last read
  const auto tell = [&] {
    ++changes_;
    qor::POST(event, 0, thread);
  };
  for (bool first = true;; first = false) {
    if (!first) {
      std::unique_lock lock(mutex_);
      if (woken_.wait_for(lock, kInterval, [this] { return ending_; })) break;
    }
    if (!open) {
      qor::FILE_OPEN(file, qor::OpenMode::ReadShared);
      if (qor::ERRCODE() != 0) continue;
      open = true;
    }
    const std::string version = qor::FILE_GET_PROPERTY(file, qor::prop::DataVersion);
    if (qor::ERRCODE() != 0) continue;
    // The first version read is no change of its own, but a change made between the
    // window's first page and this handle's opening would be lost: one look is told.
    if (seen.empty() || version != seen) tell();
    seen = version;
  }
  if (open) qor::FILE_CLOSE(file);
}

}  // namespace quillet
