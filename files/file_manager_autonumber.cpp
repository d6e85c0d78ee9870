// FileManager: automatic numbering of key components.
//
// The highest number in use is read from the file each time and the record is added at
// once, so that the number is claimed in the file before the user fills the form. A
// clash with another station shows as a failed add; the numbers are then computed again.
#include <string>

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "platform/core/collation.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"

namespace quillet {

using qor::RowOf;

namespace {

constexpr int kTriesBeforeAsking = 3;

// The values of a key's components before `autoComponent`, each followed by "|":
// "Smith|3|". Texts are compared as the key compares them (without trailing blanks,
// and folded when the key ignores case, collation.h), so that two values the key holds
// equal also give equal prefixes.
std::string PrefixText(const KeyEntry& entry) {
  std::string prefix;
  for (int n = 1; n < entry.AUTOINC; ++n) {
    const qor::FieldRef field = RowOf<KeyComponent>(entry.FIELDS, n).FIELD;
    std::string value = field.text();
    if (field.isText()) {
      value = std::string(qor::TrimRight(value));
      if (entry.NOCASE != 0) value = qor::SortFold(value);
    }
    prefix += value;
    prefix += '|';
  }
  return prefix;
}

}  // namespace

Outcome FileManager::ReserveAutoNumber() { return ReserveAutoNumberCore(true); }

Outcome FileManager::ReserveAutoNumberQuietly() { return ReserveAutoNumberCore(false); }

bool FileManager::NextAutoNumber(const KeyEntry& entry, double* value) {
  qor::Key& key = *entry.KEY;
  const int components = qor::RECORDSqueue(*entry.FIELDS);
  const int numbered = components == 1 ? 1 : entry.AUTOINC;
  const KeyComponent component = RowOf<KeyComponent>(entry.FIELDS, numbered);
  qor::FieldRef field = component.FIELD;
  // Read towards the highest value of the numbered component: backward when it
  // ascends, forward when it descends.
  const auto readTowardsHighest = [&] {
    if (component.ASCEND != 0) {
      qor::FILE_PREV(*FILE);
    } else {
      qor::FILE_NEXT(*FILE);
    }
  };
  if (components == 1) {
    qor::FILE_SETk(key);
    readTowardsHighest();
    if (qor::ERRCODE() == qor::err::NoError) {
      *value = field.real() + 1.0;
      return true;
    }
  } else {
    const std::string wanted = PrefixText(entry);
    field.clear(1);
    qor::FILE_SETkk(key, key);
    readTowardsHighest();
    if (qor::ERRCODE() == qor::err::NoError) {
      *value = PrefixText(entry) == wanted ? field.real() + 1.0 : 1.0;
      return true;
    }
  }
  if (qor::ERRCODE() == qor::err::NoRecord) {
    *value = 1.0;
    return true;
  }
  NoteError(error_id::kRetrievalError);
  return false;
}

Outcome FileManager::ReserveAutoNumberCore(bool report) {
  if (EnsureOpen() != Outcome::Proceed) return Outcome::Halt;
  if (HASAUTOINC == 0 || usage_.AUTOINCDONE != 0) return Outcome::Proceed;
  int failures = 0;
  for (;;) {
    for (int n = 1; n <= qor::RECORDSqueue(*KEYS); ++n) {
      const KeyEntry entry = KeyEntryAt(n);
      if (entry.AUTOINC == 0 || entry.KEY == nullptr || entry.FIELDS == nullptr ||
          qor::RECORDSqueue(*entry.FIELDS) == 0) {
        continue;
      }
      std::uint16_t copy = CaptureBuffer();
      qor::FILE_NOMEMO(*FILE);
      double value = 1.0;
      const bool found = NextAutoNumber(entry, &value);
      // The read replaced the buffer; the record being numbered comes back either way.
      ReinstateBuffer(copy, true);
      if (!found) return report ? RaiseLastError() : Outcome::Notified;
      const int numbered = qor::RECORDSqueue(*entry.FIELDS) == 1 ? 1 : entry.AUTOINC;
      RowOf<KeyComponent>(entry.FIELDS, numbered).FIELD.assignReal(value);
    }
    qor::FILE_ADDf(*FILE);
    if (qor::ERRCODE() == qor::err::NoError) {
      SelectUsage();
      usage_.AUTOINCDONE = 1;
      WriteUsage();
      return Outcome::Proceed;
    }
    if (++failures < kTriesBeforeAsking) continue;
    NoteError(error_id::kAutoIncrementError);
    if (!report) return Outcome::Notified;
    if (RaiseLastError() != Outcome::Proceed) return Outcome::Notified;
    failures = 0;
  }
}

}  // namespace quillet
