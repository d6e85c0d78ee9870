// RelatedFiles: deleting a record and applying the delete modes of its relations to the
// records linked to it (clear, restrict, cascade).
#include <string>

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "files/transaction_frame.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/ui/controls.h"

namespace quillet {

Outcome RelatedFiles::DeleteWithRelations(bool ask) {
  if (ask && ME->RaiseError(error_id::kConfirmDelete) != Outcome::Proceed) return Outcome::Notified;
  for (;;) {
    bool mayRetry = false;
    const Outcome result = DeleteOnce(&mayRetry);
    if (result == Outcome::Proceed || !mayRetry) return result;
    // The record itself could not be deleted: offer to try again.
    if (ME->RaiseError(error_id::kRetryDelete) != Outcome::Proceed) return result;
  }
}

// One attempt of DeleteWithRelations. *mayRetry is set when the record itself could not
// be deleted, the one failure the user is offered to try again.
Outcome RelatedFiles::DeleteOnce(bool* mayRetry) {
  qor::SETCURSOR(qor::cursor::Busy);
  const std::string position = ME->PositionText();
  Outcome result = BeginChange(detail::EnlistForDelete);
  if (result == Outcome::Proceed) {
    ME->RereadAt(position);  // the record as it is inside the transaction
    result = DeleteDependants();
  }
  if (result == Outcome::Proceed) {
    qor::FILE_DELETE(*ME->FILE);
    if (qor::ERRCODE() != qor::err::NoError) {
      RollbackAndReport(error_id::kNotDeleted);
      *mayRetry = true;
      result = Outcome::Notified;
    }
  }
  qor::SETCURSOR();
  return EndChange(result);
}

Outcome RelatedFiles::DeleteLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode) {
  if (key == nullptr) return Outcome::Proceed;  // no key to find linked records by
  Outcome result = Outcome::Proceed;
  // This file's linking fields := the deleted record's values.
  std::uint16_t state = StartLinkedScan(*key, pairs, false);
  for (;;) {
    if (!ReadLinked(&result) || !pairs.LeftEqualsRight()) break;
    if (mode == LinkRestrict) {
      RollbackAndReport(error_id::kRestrictedDelete);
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
    result = DeleteDependants();
    if (result != Outcome::Proceed) break;
    qor::FILE_DELETE(*ME->FILE);
    if (qor::ERRCODE() != qor::err::NoError) {
      RollbackAndReport(error_id::kNotDeleted);
      result = Outcome::Notified;
      break;
    }
  }
  ME->ReinstateFileState(state);
  return result;
}

}  // namespace quillet
