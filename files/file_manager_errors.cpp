// FileManager: noting and raising errors, and the field checks before a write.
#include <algorithm>
#include <cstring>

#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "files/runtime_error_guard.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"

namespace quillet {

// Remembers a file's last error, hands errors to the error manager and runs the field checks.
// Noting stores the id in the usage record and raising reads it back from there, so a caller can
// note an error quietly and leave the report to later code. Where an alias is set, the checks run
// in the alias on this record's bytes.
void FileManager::NoteError(std::uint16_t id) {
  // The runtime's error first: the bookkeeping below makes runtime calls of its own.
  if (ERRORS != nullptr) ERRORS->CaptureState();
  SelectUsage();
  // Ids must fit in eight bits: 256 would be stored as 0.
  usage_.LASTERROR = static_cast<std::uint8_t>(id);
  WriteUsage();
}

void FileManager::ForgetLastError() {
  SelectUsage();
  usage_.LASTERROR = 0;
  WriteUsage();
}

Outcome FileManager::RaiseLastError() {
  if (ERRORS == nullptr) return Outcome::Halt;
  SelectUsage();  // also names this file to the error manager
  return ERRORS->Report(usage_.LASTERROR);
}

Outcome FileManager::RaiseError(std::uint16_t id) {
  NoteError(id);
  return RaiseLastError();
}

Outcome FileManager::RaiseErrorWithText(std::uint16_t id, std::string_view text) {
  if (ERRORS == nullptr) return Outcome::Halt;
  ERRORS->SetFileName(FileNameText());
  return ERRORS->RaiseWith(id, text);
}

// The alias's buffer is captured before this record overwrites it and put back whatever the check
// answers. What the check changes there does not come back to this record.
template <typename Check>
Outcome FileManager::CheckThroughAlias(Check check) {
  FileManager& alias = *ALIASEDFILE;
  std::uint16_t aliasCopy = alias.CaptureBuffer();
  if (RecordStart() != nullptr && alias.RecordStart() != nullptr) {
    // The shorter record sets the length: 120 bytes here and 100 in the alias copy 100.
    std::memcpy(alias.RecordStart(), RecordStart(), std::min(RecordSize(), alias.RecordSize()));
  }
  const Outcome result = check(alias);
  alias.ReinstateBuffer(aliasCopy, true);
  return result;
}

Outcome FileManager::CheckField(int field) {
  if (ALIASEDFILE == nullptr) return Outcome::Proceed;
  return CheckThroughAlias([field](FileManager& alias) { return alias.CheckField(field); });
}

Outcome FileManager::CheckFieldSpan(int first, int last, int* failed) {
  if (ALIASEDFILE != nullptr) {
    return CheckThroughAlias([&](FileManager& alias) { return alias.CheckFieldSpan(first, last, failed); });
  }
  // Stops at the first refusal; `failed` stays untouched when the whole span passes or when first
  // is above last.
  for (int field = first; field <= last; ++field) {
    const Outcome result = CheckField(field);
    if (result != Outcome::Proceed) {
      if (failed != nullptr) *failed = field;
      return result;
    }
  }
  return Outcome::Proceed;
}

Outcome FileManager::CheckAllFields(int* failed) {
  if (ALIASEDFILE != nullptr) {
    return CheckThroughAlias([failed](FileManager& alias) { return alias.CheckAllFields(failed); });
  }
  const int fields =
      FILE == nullptr ? 0
                      : static_cast<int>(detail::PropertyNumber(qor::FILE_GET_PROPERTY(*FILE, qor::prop::FieldCount)));
  return CheckFieldSpan(1, fields, failed);
}

}  // namespace quillet
