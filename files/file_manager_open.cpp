// FileManager: per-thread usage records, counted and delayed opening with its recovery
// steps, and closing.
#include <string>

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "files/runtime_error_guard.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/ui/threads.h"

namespace quillet {

// Loads the usage row into usage_, adding a fresh one on first use. Other calls may have moved to
// another row, so methods call this before they read or change usage_.
void FileManager::SelectUsage() {
  if (INFO == nullptr) return;
  const RuntimeErrorGuard keep;
  std::int32_t id = 1;
  // A threaded file has one row per thread; otherwise all threads share row 1.
  if (FILE != nullptr && detail::PropertyFlag(qor::FILE_GET_PROPERTY(*FILE, qor::prop::ThreadedFile))) {
    id = qor::THREAD();
  }
  usage_ = FileUsage{};
  usage_.ID = id;
  qor::GETqueuekey(*INFO, detail::kUsageById);
  if (qor::ERRCODE() != 0) {
    usage_ = FileUsage{};
    usage_.ID = id;
    qor::ADDqueuekey(*INFO, detail::kUsageById);
  }
  if (ERRORS != nullptr) ERRORS->SetFileName(FileNameText());
}

// Writes usage_ to the row that SelectUsage made current, so it must follow that call with no
// other INFO access in between.
void FileManager::WriteUsage() {
  if (INFO == nullptr) return;
  const RuntimeErrorGuard keep;
  qor::PUTqueue(*INFO);
}

FileUsage FileManager::Usage() {
  SelectUsage();
  return usage_;
}

Outcome FileManager::OpenFile() { return OpenCore(true, true, false); }

// Carries out the delayed open on first real use. It also leaves usage_ selected, which callers
// such as ReadNextRecord rely on.
Outcome FileManager::EnsureOpen() {
  SelectUsage();
  // With delayed opening off, or the file already open, there is nothing to do. A zero OPENED
  // count after that means no OpenFile call is outstanding.
  if (LAZYOPEN == 0 || usage_.USED != 0) return Outcome::Proceed;
  if (usage_.OPENED == 0) return RaiseError(error_id::kUsedBeforeOpen);
  // The runtime's open may touch the record buffer; what the caller put there stays.
  std::uint16_t copy = CaptureBuffer();
  const Outcome result = OpenCore(true, false, true);
  ReinstateBuffer(copy, true);
  return result;
}

Outcome FileManager::OpenCore(bool report, bool count, bool force) {
  SelectUsage();
  if (FILE == nullptr) return Outcome::Halt;
  if (!force && (LAZYOPEN != 0 || usage_.OPENED != 0)) {
    if (count) {
      ++usage_.OPENED;
      WriteUsage();
    }
    ExposeFields();
    return Outcome::Proceed;
  }
  // Set once write access was refused: the person hears of it once the file is known to
  // be readable, so that a file that cannot be read at all gets one message, its own.
  bool triedReadOnly = false;
  for (int pass = 1; pass <= 2; ++pass) {
    qor::FILE_OPEN(*FILE, OPENMODE);
    if (qor::ERRCODE() == qor::err::AccessDenied) {
      // Another station may hold the file only for a moment: wait for it as long as
      // LOCKRECOVER asks, then try once more.
      qor::FILE_SEND(*FILE, "Recover=" + std::to_string(LOCKRECOVER));
      qor::FILE_OPEN(*FILE, OPENMODE);
    }
    if (triedReadOnly && qor::ERRCODE() != qor::err::AccessDenied) {
      // The message must not change what the open answered.
      const int code = qor::ERRCODE();
      const std::string text = qor::ERROR(), driverCode = qor::FILEERRORCODE(), driverMessage = qor::FILEERRORMSG();
      RaiseError(error_id::kAccessDenied);
      qor::SetError(code, text, driverCode, driverMessage);
    }
    switch (qor::ERRCODE()) {
      case qor::err::NoError:
      case qor::err::AlreadyOpen:
        usage_.USED = 1;
        usage_.ATEOF = 0;
        usage_.AUTOINCDONE = 0;
        if (count) ++usage_.OPENED;
        WriteUsage();
        ExposeFields();
        return Outcome::Proceed;
      case qor::err::AccessDenied:
        if (!qor::OpensForWriting(OPENMODE)) return StopWithAccessError(report);
        // Read only from now on, for every later open of this manager in any thread.
        OPENMODE = qor::ReadOnlyOf(OPENMODE);
        triedReadOnly = true;
        break;
      case qor::err::FileNotFound:
        if (CREATE == 0) return StopWithAccessError(report);
        qor::FILE_CREATE(*FILE);
        if (qor::ERRCODE() != 0) {
          NoteError(error_id::kCreationError);
          return report ? RaiseLastError() : Outcome::Notified;
        }
        break;
      case qor::err::InvalidKeyFile:
        NoteError(error_id::kInvalidKey);
        if (!report) return Outcome::Notified;
        RaiseLastError();
        qor::FILE_BUILDf(*FILE);
        if (qor::ERRCODE() != 0) return RaiseError(error_id::kKeyNotBuilt);
        break;
      default: return StopWithAccessError(report);
    }
  }
  return StopWithAccessError(report);
}

Outcome FileManager::StopWithAccessError(bool report) {
  NoteError(error_id::kAccessError);
  return report ? RaiseLastError() : Outcome::Notified;
}

// Only the close that brings the count from 1 to 0 closes the file. Extra calls change nothing,
// and every call returns Proceed.
Outcome FileManager::CloseFile() {
  SelectUsage();
  if (usage_.OPENED != 0) {
    --usage_.OPENED;
    if (usage_.OPENED == 0) {
      if (FILE != nullptr) qor::FILE_CLOSE(*FILE);
      usage_.USED = 0;
    }
    WriteUsage();
  }
  return Outcome::Proceed;
}

}  // namespace quillet
