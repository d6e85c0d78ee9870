// RelatedFiles: set-up, relations, and the passes that open, close and switch quick scan
// over a group of related files.
#include "files/related_files.h"

#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "files/transaction_frame.h"
#include "platform/storage/file_services.h"

namespace quillet {

std::int32_t TraversalCounter = 1;

namespace {
constexpr std::uint8_t kNestedMarker = 0x80;
constexpr int kLastKeyComponent = 22;

const qor::RecordLayout& RelationLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<Relation>()
                                              .add("FILE", &Relation::FILE)
                                              .add("FIELDS", &Relation::FIELDS)
                                              .add("HISKEY", &Relation::HISKEY)
                                              .add("UPDATEMODE", &Relation::UPDATEMODE)
                                              .add("DELETEMODE", &Relation::DELETEMODE);
  return layout;
}
}  // namespace

RelatedFiles::~RelatedFiles() { RelatedFiles::Teardown(); }

void RelatedFiles::Setup(FileManager& file, bool useTransactions) {
  RelatedFiles::Teardown();
  ME = &file;
  RELATIONS = qor::NEWqueue(RelationLayout(), &relation_);
  USELOGOUT = useTransactions ? 1 : 0;
}

void RelatedFiles::Teardown() {
  if (RELATIONS == nullptr) return;
  for (int n = 1; n <= qor::RECORDSqueue(*RELATIONS); ++n) {
    const Relation relation = RelationAt(n);
    if (relation.FIELDS != nullptr) {
      relation.FIELDS->Teardown();
      delete relation.FIELDS;
    }
  }
  qor::DISPOSEqueue(RELATIONS);
}

BufferedPairList* RelatedFiles::AppendRelation(RelatedFiles& related, qor::Key* hisKey, std::uint8_t updateMode,
                                               std::uint8_t deleteMode) {
  if (RELATIONS == nullptr) return nullptr;
  auto* pairs = new BufferedPairList;
  pairs->Setup();
  relation_ = Relation{&related, pairs, hisKey, updateMode, deleteMode};
  qor::ADDqueue(*RELATIONS);
  return pairs;
}

int RelatedFiles::RelationCount() const { return RELATIONS ? qor::RECORDSqueue(*RELATIONS) : 0; }

Relation RelatedFiles::RelationAt(int n) const { return qor::RowOf<Relation>(RELATIONS, n); }

Outcome RelatedFiles::OpenWithRelations(bool nested) {
  if (nested) {
    if (LASTTOUCHED == TraversalCounter) return Outcome::Proceed;
  } else {
    ++TraversalCounter;
  }
  LASTTOUCHED = TraversalCounter;
  Outcome result = ME->OpenFile();
  // The outermost file is opened now, lazy or not, so that a failure shows here.
  if (!nested && result == Outcome::Proceed) result = ME->EnsureOpen();
  for (int n = 1; n <= RelationCount() && result == Outcome::Proceed; ++n) {
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): rows 1 to RelationCount() exist and each names its file
    result = RelationAt(n).FILE->OpenWithRelations(true);
  }
  return result;
}

Outcome RelatedFiles::CloseWithRelations(bool nested) {
  if (nested) {
    if (LASTTOUCHED == TraversalCounter) return Outcome::Proceed;
  } else {
    ++TraversalCounter;
  }
  LASTTOUCHED = TraversalCounter;
  Outcome result = ME->CloseFile();
  for (int n = 1; n <= RelationCount() && result == Outcome::Proceed; ++n) {
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): rows 1 to RelationCount() exist and each names its file
    result = RelationAt(n).FILE->CloseWithRelations(true);
  }
  return result;
}

void RelatedFiles::SwitchQuickScan(std::uint8_t on, std::uint8_t propagate) {
  if (ME != nullptr && ME->FILE != nullptr) {
    qor::FILE_SEND(*ME->FILE, on == 1 ? "QUICKSCAN=on" : "QUICKSCAN=off");
  }
  if (propagate == 0) return;
  if ((propagate & kNestedMarker) != 0) {
    if (LASTTOUCHED == TraversalCounter) return;
  } else {
    ++TraversalCounter;
    propagate = static_cast<std::uint8_t>(propagate + kNestedMarker);
  }
  LASTTOUCHED = TraversalCounter;
  const std::uint8_t which = propagate & static_cast<std::uint8_t>(~kNestedMarker);
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    const bool selected = which == 1 ? relation.HISKEY == nullptr : which == 2 ? relation.HISKEY != nullptr : true;
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): rows 1 to RelationCount() exist and each names its file
    if (selected) relation.FILE->SwitchQuickScan(on, propagate);
  }
}

void RelatedFiles::SaveLinkValues() {
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    if (relation.FIELDS != nullptr) relation.FIELDS->SetBufferFromLeft();
  }
}

Outcome RelatedFiles::WithdrawAutoNumber() { return ME->WithdrawAutoNumber(this); }

Outcome RelatedFiles::BeginChange(Outcome (*enlist)(RelatedFiles&)) {
  Outcome result = OpenWithRelations(false);
  if (result == Outcome::Proceed && USELOGOUT != 0) {
    result = enlist(*this);
    if (result == Outcome::Proceed) result = detail::BeginTransaction(*this);
  }
  return result;
}

Outcome RelatedFiles::EndChange(Outcome result) {
  if (result == Outcome::Proceed) {
    detail::CommitTransaction();
  } else {
    detail::RollbackTransaction();  // a transaction still open here failed on the way
  }
  CloseWithRelations(false);
  return result;
}

Outcome RelatedFiles::DeleteDependants() {
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    if (!IsActiveLinkMode(relation.DELETEMODE)) continue;
    const Outcome result = relation.FILE->DeleteLinked(relation.HISKEY, *relation.FIELDS, relation.DELETEMODE);
    if (result != Outcome::Proceed) return result;
  }
  return Outcome::Proceed;
}

Outcome RelatedFiles::UpdateDependants() {
  for (int n = 1; n <= RelationCount(); ++n) {
    const Relation relation = RelationAt(n);
    if (!IsActiveLinkMode(relation.UPDATEMODE) || relation.FIELDS->LeftEqualsBuffer()) continue;
    const Outcome result = relation.FILE->UpdateLinked(relation.HISKEY, *relation.FIELDS, relation.UPDATEMODE);
    if (result != Outcome::Proceed) {
      // The change was rolled back: the linking fields show what the file holds again.
      relation.FIELDS->SetLeftFromBuffer();
      return result;
    }
  }
  return Outcome::Proceed;
}

std::uint16_t RelatedFiles::StartLinkedScan(qor::Key& key, BufferedPairList& pairs, bool byOldValues) {
  ME->EnsureOpen();
  const std::uint16_t state = ME->CaptureFileState();
  qor::FILE_CLEAR(*ME->FILE);
  if (byOldValues) {
    pairs.SetRightFromBuffer();
  } else {
    pairs.SetRightFromLeft();
  }
  // The components after the linking fields go to the start of the key order, so that
  // the first record read is the first one linked.
  ME->ClearComponents(key, pairs.PairCount() + 1, kLastKeyComponent, false);
  qor::FILE_SETkk(key, key);
  return state;
}

bool RelatedFiles::ReadLinked(Outcome* result) {
  if (ME->ReadNextRecord(false) == Outcome::Proceed) return true;
  if (!ME->AtEndOfFile()) {
    RollbackAndReport();
    *result = Outcome::Notified;
  }
  return false;
}

Outcome RelatedFiles::RollbackAndReport() {
  detail::RollbackTransaction();
  return ME->RaiseLastError();
}

Outcome RelatedFiles::RollbackAndReport(std::uint16_t id) {
  // Noted first: the rollback is a runtime call that sets the error state of its own.
  ME->NoteError(id);
  return RollbackAndReport();
}

}  // namespace quillet
