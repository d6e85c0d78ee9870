// RelatedFiles: deleting a record and applying the delete modes of its relations to the
// records linked to it (clear, restrict, cascade).
#include <string>

#include "files/file_manager.h"
#include "files/related_files.h"
#include "files/transaction_frame.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/ui/controls.h"

namespace quillet {

namespace {
constexpr std::uint16_t kConfirmDelete = 9;
constexpr std::uint16_t kNotDeleted = 11;
constexpr std::uint16_t kRestrictedDelete = 30;
constexpr std::uint16_t kRetryDelete = 33;
constexpr std::string_view kBusyCursor{"\xFF\x01\x03\x7F", 4};
}  // namespace

Outcome RelatedFiles::DeleteWithRelations(bool ask) {
  if (ask && ME->RaiseError(kConfirmDelete) != Outcome::Proceed) return Outcome::Notified;
  for (;;) {
    bool mayRetry = false;
    const Outcome result = DeleteOnce(&mayRetry);
    if (result == Outcome::Proceed || !mayRetry) return result;
    // The record itself could not be deleted: offer to try again.
    if (ME->RaiseError(kRetryDelete) != Outcome::Proceed) return result;
  }
}

// One attempt of DeleteWithRelations. *mayRetry is set when the record itself could not
// be deleted, the one failure the user is offered to try again.
Outcome RelatedFiles::DeleteOnce(bool* mayRetry) {
  qor::SETCURSOR(kBusyCursor);
  const std::string position = ME->PositionText();
  const auto finish = [this](Outcome result) {
    qor::SETCURSOR();
    detail::RollbackTransaction();  // a transaction still open here failed on the way
    CloseWithRelations(false);
    return result;
  };
  Outcome result = OpenWithRelations(false);
  if (result == Outcome::Proceed && USELOGOUT != 0) {
    result = detail::EnlistForDelete(*this);
    if (result == Outcome::Proceed) result = detail::BeginTransaction(*this);
  }
  if (result != Outcome::Proceed) return finish(result);
  ME->RereadAt(position);  // the record as it is inside the transaction
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    if (!IsActiveLinkMode(relation.DELETEMODE)) continue;
    result = relation.FILE->DeleteLinked(relation.HISKEY, *relation.FIELDS, relation.DELETEMODE);
    if (result != Outcome::Proceed) return finish(result);
  }
  qor::FILE_DELETE(*ME->FILE);
  if (qor::ERRCODE() != qor::err::NoError) {
    ME->NoteError(kNotDeleted);
    detail::RollbackTransaction();
    ME->RaiseLastError();
    *mayRetry = true;
    return finish(Outcome::Notified);
  }
  detail::CommitTransaction();
  qor::SETCURSOR();
  CloseWithRelations(false);
  return Outcome::Proceed;
}

Outcome RelatedFiles::DeleteLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode) {
  if (key == nullptr) return Outcome::Proceed;  // no key to find linked records by
  Outcome result = Outcome::Proceed;
  ME->EnsureOpen();
  std::uint16_t state = ME->CaptureFileState();
  qor::FILE_CLEAR(*ME->FILE);
  pairs.SetRightFromLeft();  // this file's linking fields := the deleted record's values
  PositionAtLinked(*key, pairs);
  for (;;) {
    const Outcome read = ME->ReadNextRecord(false);
    if (read != Outcome::Proceed && !ME->AtEndOfFile()) {
      detail::RollbackTransaction();
      ME->RaiseLastError();
      result = Outcome::Notified;
      break;
    }
    if (ME->AtEndOfFile() || !pairs.LeftEqualsRight()) break;
    if (mode == LinkRestrict) {
      ME->NoteError(kRestrictedDelete);
      detail::RollbackTransaction();
      ME->RaiseLastError();
      result = Outcome::Notified;
      break;
    }
    if (mode == LinkClear) {
      SaveLinkValues();
      pairs.BlankRight();
      if (UpdateLinkedRecord() != Outcome::Proceed) {
        result = Outcome::Notified;
        break;
      }
      continue;
    }
    if (mode != LinkCascade) break;
    // This record's own dependants go before the record itself.
    for (int n = 1; n <= RelationCount() && result == Outcome::Proceed; ++n) {
      const Relation relation = RelationAt(n);
      if (IsActiveLinkMode(relation.DELETEMODE)) {
        result = relation.FILE->DeleteLinked(relation.HISKEY, *relation.FIELDS, relation.DELETEMODE);
      }
    }
    if (result != Outcome::Proceed) break;
    qor::FILE_DELETE(*ME->FILE);
    if (qor::ERRCODE() != qor::err::NoError) {
      ME->NoteError(kNotDeleted);
      detail::RollbackTransaction();
      ME->RaiseLastError();
      result = Outcome::Notified;
      break;
    }
  }
  ME->ReinstateFileState(state);
  return result;
}

}  // namespace quillet
