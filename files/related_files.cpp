// RelatedFiles: set-up, relations, and the passes that open, close and switch quick scan
// over a group of related files.
#include "files/related_files.h"

#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "platform/storage/file_services.h"

namespace quillet {

std::int32_t TraversalCounter = 1;

namespace {
constexpr std::uint8_t kNestedMarker = 0x80;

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

Relation RelatedFiles::RelationAt(int n) const { return detail::RowOf<Relation>(RELATIONS, n); }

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

}  // namespace quillet
