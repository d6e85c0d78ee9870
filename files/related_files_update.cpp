// RelatedFiles: rewriting a record and carrying the change of its linking fields to the
// records of related files (clear, restrict, cascade).
#include "files/file_manager.h"
#include "files/related_files.h"
#include "files/transaction_frame.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"

namespace quillet {

namespace {
constexpr std::uint16_t kChangedElsewhere = 6;
constexpr std::uint16_t kChangedElsewhereRecall = 7;
constexpr std::uint16_t kNotUpdated = 25;
constexpr std::uint16_t kRestrictedUpdate = 31;
constexpr int kLastKeyComponent = 22;
}  // namespace

void RelatedFiles::PositionAtLinked(qor::Key& key, const BufferedPairList& pairs) {
  // The components after the linking fields go to the start of the key order, so that
  // the first record read is the first one linked.
  ME->ClearComponents(key, pairs.PairCount() + 1, kLastKeyComponent, false);
  qor::FILE_SETkk(key, key);
}

Outcome RelatedFiles::UpdateWithRelations(std::uint8_t mode) {
  const auto finish = [this](Outcome result) {
    detail::RollbackTransaction();  // a transaction still open here failed on the way
    CloseWithRelations(false);
    return result;
  };
  Outcome result = OpenWithRelations(false);
  if (result == Outcome::Proceed && USELOGOUT != 0) {
    result = detail::EnlistForUpdate(*this);
    if (result == Outcome::Proceed) result = detail::BeginTransaction(*this);
  }
  if (result != Outcome::Proceed) return finish(result);
  if (ME->UpdateRecord(mode + 1) != Outcome::Proceed) {
    detail::RollbackTransaction();
    const std::uint8_t noted = ME->Usage().LASTERROR;
    return finish(noted == kChangedElsewhere || noted == kChangedElsewhereRecall ? Outcome::Notified
                                                                                 : Outcome::Confirm);
  }
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    if (!IsActiveLinkMode(relation.UPDATEMODE) || relation.FIELDS->LeftEqualsBuffer()) continue;
    result = relation.FILE->UpdateLinked(relation.HISKEY, *relation.FIELDS, relation.UPDATEMODE);
    if (result != Outcome::Proceed) {
      // The change was rolled back: the linking fields show what the file holds again.
      relation.FIELDS->SetLeftFromBuffer();
      return finish(result);
    }
  }
  detail::CommitTransaction();
  CloseWithRelations(false);
  return Outcome::Proceed;
}

Outcome RelatedFiles::UpdateLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode) {
  if (key == nullptr) return Outcome::Proceed;  // no key to find linked records by
  Outcome result = Outcome::Proceed;
  ME->EnsureOpen();
  std::uint16_t state = ME->CaptureFileState();
  qor::FILE_CLEAR(*ME->FILE);
  pairs.SetRightFromBuffer();  // this file's linking fields := the old values
  PositionAtLinked(*key, pairs);
  for (;;) {
    const Outcome read = ME->ReadNextRecord(false);
    if (read != Outcome::Proceed && !ME->AtEndOfFile()) {
      // A read error, or a linked record held by another station: nothing may be
      // changed past it.
      detail::RollbackTransaction();
      ME->RaiseLastError();
      result = Outcome::Notified;
      break;
    }
    if (ME->AtEndOfFile() || !pairs.RightEqualsBuffer()) break;
    SaveLinkValues();  // this record's own linking values, before it changes
    if (mode == LinkRestrict) {
      ME->NoteError(kRestrictedUpdate);
      detail::RollbackTransaction();
      ME->RaiseLastError();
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
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    if (!IsActiveLinkMode(relation.UPDATEMODE) || relation.FIELDS->LeftEqualsBuffer()) continue;
    if (relation.FILE->UpdateLinked(relation.HISKEY, *relation.FIELDS, relation.UPDATEMODE) != Outcome::Proceed) {
      relation.FIELDS->SetLeftFromBuffer();
      return Outcome::Notified;
    }
  }
  if (ME->UpdateRecord(0) == Outcome::Proceed) return Outcome::Proceed;
  ME->NoteError(kNotUpdated);
  detail::RollbackTransaction();
  return ME->RaiseLastError();
}

}  // namespace quillet
