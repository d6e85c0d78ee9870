// RelatedFiles: rewriting a record and carrying the change of its linking fields to the
// records of related files (clear, restrict, cascade).
#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "files/transaction_frame.h"

namespace quillet {

Outcome RelatedFiles::UpdateWithRelations(std::uint8_t mode) {
  Outcome result = BeginChange(detail::EnlistForUpdate);
  if (result != Outcome::Proceed) return EndChange(result);
  if (ME->UpdateRecord(mode + 1) != Outcome::Proceed) {
    return EndChange(ME->ChangedElsewhere() ? Outcome::Notified : Outcome::Confirm);
  }
  return EndChange(UpdateDependants());
}

Outcome RelatedFiles::UpdateLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode) {
  if (key == nullptr) return Outcome::Proceed;  // no key to find linked records by
  Outcome result = Outcome::Proceed;
  // This file's linking fields := the old values. A failed read (an error, or a linked
  // record held by another station) ends the scan: nothing may be changed past it.
  std::uint16_t state = StartLinkedScan(*key, pairs, true);
  for (;;) {
    if (!ReadLinked(&result) || !pairs.RightEqualsBuffer()) break;
    SaveLinkValues();  // this record's own linking values, before it changes
    if (mode == LinkRestrict) {
      RollbackAndReport(error_id::kRestrictedUpdate);
      pairs.SetLeftFromBuffer();  // the changed record's linking fields go back
      result = Outcome::Notified;
      break;
    }
    if (mode == LinkClear) {
      pairs.BlankRight();
    } else if (mode == LinkCascade) {
      pairs.SetRightFromLeft();
    } else {
      break;
    }
    if (UpdateLinkedRecord() != Outcome::Proceed) {
      result = Outcome::Notified;
      break;
    }
  }
  ME->ReinstateFileState(state);
  return result;
}

Outcome RelatedFiles::UpdateLinkedRecord() {
  // This record's own dependants first, then the record itself.
  if (UpdateDependants() != Outcome::Proceed) return Outcome::Notified;
  if (ME->UpdateRecord(0) == Outcome::Proceed) return Outcome::Proceed;
  return RollbackAndReport(error_id::kNotUpdated);
}

}  // namespace quillet
