// FileManager: preparing, adding, rewriting, re-reading and reading records forward.
#include <algorithm>
#include <cstring>
#include <string>

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"

namespace quillet {

// Carries a record from preparation through adding or rewriting to reading it again. In a numbered
// file, preparing already adds the record, and AUTOINCDONE in the usage record remembers that:
// AddRecord then completes it with a put, while WithdrawAutoNumber deletes it. A refused rewrite
// ends with the other station's version in the buffer. Callers go by the returned Outcome, and
// ATEOF tells the end of the file from other stops.
void FileManager::SetInitialValues() {}

Outcome FileManager::PrepareNewRecord(bool keepBuffer) {
  if (ALIASEDFILE != nullptr) {
    FileManager& alias = *ALIASEDFILE;
    std::uint16_t aliasCopy = alias.CaptureBuffer();
    const Outcome result = alias.PrepareNewRecord(keepBuffer);
    if (result == Outcome::Proceed && RecordStart() != nullptr && alias.RecordStart() != nullptr) {
      std::memcpy(RecordStart(), alias.RecordStart(), std::min(RecordSize(), alias.RecordSize()));
    }
    alias.ReinstateBuffer(aliasCopy, true);
    return result;
  }
  if (!keepBuffer && FILE != nullptr) qor::FILE_CLEAR(*FILE);
  // The values must be set before the reservation, which adds the buffer to the file and picks the
  // number by the components before the numbered one.
  SetInitialValues();
  return HASAUTOINC != 0 ? ReserveAutoNumber() : Outcome::Proceed;
}

Outcome FileManager::AddRecord() {
  if (EnsureOpen() != Outcome::Proceed) return Outcome::Halt;
  if (CheckAllFields(nullptr) != Outcome::Proceed) return Outcome::Notified;
  SelectUsage();
  // Without a reservation, ReserveAutoNumber adds the record itself, so no put follows it.
  if (HASAUTOINC == 0) {
    qor::FILE_ADDf(*FILE);
  } else if (usage_.AUTOINCDONE != 0) {
    qor::FILE_PUTf(*FILE);  // the record is in the file already: complete it
  } else if (ReserveAutoNumber() != Outcome::Proceed) {
    return Outcome::Notified;
  }
  const int error = qor::ERRCODE();
  if (error == qor::err::NoError) {
    SelectUsage();
    // Left at 1, the next record would get no number and would be put instead of added.
    usage_.AUTOINCDONE = 0;
    WriteUsage();
    return Outcome::Proceed;
  }
  if (error == qor::err::DuplicateKey) {
    if (HASAUTOINC == 0) qor::FILE_GETfl(*FILE, 0);
    // Stops at the first clashing key, so a clash in two keys gives one message.
    for (int n = 1; n <= qor::RECORDSqueue(*KEYS); ++n) {
      const KeyEntry entry = KeyEntryAt(n);
      if (entry.KEY != nullptr && qor::FILE_DUPLICATEk(*entry.KEY)) {
        RaiseErrorWithText(error_id::kDuplicateKey,
                           qor::TrimRight(std::string_view(entry.DESCRIPTION, sizeof entry.DESCRIPTION)));
        break;
      }
    }
    return Outcome::Notified;
  }
  NoteError(error_id::kInsertError);
  return RaiseLastError();
}

Outcome FileManager::UpdateRecord(int mode) {
  if (EnsureOpen() != Outcome::Proceed) return Outcome::Halt;
  if (CheckAllFields(nullptr) != Outcome::Proceed) return Outcome::Notified;
  // Taken before the write, so that a refused write can return to the same record.
  const std::string position = PositionText();
  qor::FILE_PUTf(*FILE);
  const int error = qor::ERRCODE();
  if (error == qor::err::NoError) return Outcome::Proceed;
  if (error == qor::err::RecordChanged) {
    const std::uint16_t id = mode == 2 ? error_id::kChangedElsewhereRecall : error_id::kChangedElsewhere;
    // Noted in mode 0 too, which raises no message, so that ChangedElsewhere can recognise this
    // refusal.
    NoteError(id);
    // RereadAt replaces the buffer, so the refused bytes are saved first for ChangedFieldsText.
    const std::string written(static_cast<const char*>(RecordStart()), RecordSize());
    // Show the other station's version, watched again for the next attempt, and say
    // where it differs from what was being written.
    qor::FILE_WATCH(*FILE);
    RereadAt(position);
    if (mode != 0) RaiseErrorWithText(id, ChangedFieldsText(written));
    return Outcome::Notified;
  }
  NoteError(error_id::kNotUpdated);
  return mode == 0 ? Outcome::Notified : RaiseLastError();
}

Outcome FileManager::WithdrawAutoNumber(RelatedFiles* related) {
  // EnsureOpen goes first because it loads usage_, which the last test reads.
  if (EnsureOpen() != Outcome::Proceed || HASAUTOINC == 0 || usage_.AUTOINCDONE == 0) return Outcome::Proceed;
  Outcome result = Outcome::Proceed;
  if (related != nullptr) {
    result = related->DeleteWithRelations(false);
  } else {
    qor::FILE_DELETE(*FILE);  // a record already gone needs no withdrawing
  }
  // A failed delete leaves AUTOINCDONE set, so the record still counts as reserved.
  if (result != Outcome::Proceed) return result;
  SelectUsage();
  usage_.AUTOINCDONE = 0;
  WriteUsage();
  return Outcome::Proceed;
}

Outcome FileManager::ReadNextRecord(bool report) {
  if (EnsureOpen() != Outcome::Proceed) return Outcome::Halt;
  for (;;) {
    usage_.ATEOF = 0;
    WriteUsage();
    qor::FILE_NEXT(*FILE);
    const int error = qor::ERRCODE();
    if (error == qor::err::NoError) return Outcome::Proceed;
    if (error == qor::err::NoRecord) {
      // The end is not noted as an error; AtEndOfFile tells it from the other Notified answers.
      usage_.ATEOF = 1;
      WriteUsage();
      return Outcome::Notified;
    }
    if (error == qor::err::RecordHeld) {
      if (SKIPHELDRECORDS != 0) continue;
      NoteError(error_id::kRecordNotRead);
      return report ? RaiseLastError() : Outcome::Notified;
    }
    NoteError(error_id::kRetrievalError);
    return report ? RaiseLastError() : Outcome::Halt;
  }
}

bool FileManager::AtEndOfFile() {
  SelectUsage();
  return usage_.ATEOF != 0;
}

std::string FileManager::PositionText() {
  if (EnsureOpen() != Outcome::Proceed) return {};
  qor::Key* primary = PrimaryKey();
  return primary != nullptr ? qor::FILE_POSITIONk(*primary) : qor::FILE_POSITIONf(*FILE);
}

// The position must come from PositionText with the same primary key declared, because both choose
// between key and file order by PrimaryKey. A failure is returned without being noted or raised.
Outcome FileManager::RereadAt(std::string_view position) {
  if (EnsureOpen() != Outcome::Proceed) return Outcome::Halt;
  qor::Key* primary = PrimaryKey();
  if (primary != nullptr) {
    qor::FILE_REGETk(*primary, position);
  } else {
    qor::FILE_REGETf(*FILE, position);
  }
  return qor::ERRCODE() == qor::err::NoError ? Outcome::Proceed : Outcome::Notified;
}

}  // namespace quillet
