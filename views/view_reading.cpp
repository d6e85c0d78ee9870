// Opening, positioning and reading the view, and priming a new record under the range
// limit.
#include "errors/error_ids.h"
#include "files/buffered_pair_list.h"
#include "files/file_manager.h"
#include "platform/core/busy.h"
#include "platform/core/error_state.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"
#include "views/view_manager.h"

namespace quillet {

void ViewManager::OpenView() {
  if (OPENED != 0 || VIEW == nullptr) return;
  BindViewFiles();
  qor::FILE_OPEN(*VIEW, qor::OpenMode::ReadWriteDenyWrite);
  // Already open is as good as opened.
  if (qor::ERRCODE() != qor::err::AlreadyOpen) RaiseOnFailure(error_id::kViewOpenError);
  qor::FILE_BUFFER(*VIEW, PAGESIZE, PAGESBEHIND, PAGESAHEAD, TIMEOUT);
  // Set even when the open was refused, so a later OpenView does not try again until CloseView has
  // put it back to 0. It is set before the two virtual calls below, so an override of them that
  // calls OpenView or Reposition returns from OpenView at once.
  OPENED = 1;
  SendOrder();
  ComposeFilter();
}

void ViewManager::CloseView() {
  if (OPENED != 0 && VIEW != nullptr) qor::FILE_CLOSE(*VIEW);
  OPENED = 0;
}

void ViewManager::Reposition(std::uint8_t components) {
  OpenView();
  if (VIEW == nullptr) return;
  qor::VIEW_SETvl(*VIEW, components);
  RaiseOnFailure(error_id::kViewOpenError);
}

void ViewManager::RepositionAtStart() { Reposition(0); }

Outcome ViewManager::ReadOne(bool forward) {
  if (VIEW == nullptr) return Outcome::Notified;
  // Each turn moves the view one record on; only a skipped record leads to another turn, so a long
  // run of skipped records is passed within one call.
  for (;;) {
    if (forward) {
      qor::FILE_NEXT(*VIEW);
    } else {
      qor::FILE_PREV(*VIEW);
    }
    if (const int code = qor::ERRCODE(); code != 0) {
      if (code == qor::err::NoRecord) return Outcome::Notified;
      // Ends the read with the same answer as the end of the data; the flag is what lets a caller
      // tell the two apart, and it stays set until ForgetCancelledRead.
      if (qor::LastCallCancelled()) {
        readCancelled_ = true;
        return Outcome::Notified;
      }
      RaiseOnFailure(error_id::kRetrievalError);
      return Outcome::Halt;
    }
    switch (CheckRecord()) {
      case RecordVerdict::Take: return Outcome::Proceed;
      case RecordVerdict::Stop: return Outcome::Notified;
      default: break;  // skipped: read on
    }
  }
}

Outcome ViewManager::ReadNext() { return ReadOne(true); }
Outcome ViewManager::ReadPrevious() { return ReadOne(false); }

RecordVerdict ViewManager::CheckRecord() { return RecordVerdict::Take; }

void ViewManager::PrimeNewRecord(bool keepBuffers) {
  if (VIEW == nullptr || current_ == nullptr) return;
  // Clearing comes before the limit's values are assigned, since it would wipe them out
  // afterwards.
  if (!keepBuffers) {
    const int files = ViewFileCount();
    for (int i = 1; i <= files; ++i) {
      if (qor::File* file = ViewFileAt(i)) qor::FILE_CLEAR(*file);
    }
  }
  FileManager* manager = PrimaryManager();
  const BufferedPairList* pairs = current_->RANGELIST;
  if (manager != nullptr && pairs != nullptr && current_->MAINKEY != nullptr) {
    // The components the limit fixes; a range's bounded component is left as it is.
    const int assigned = EqualityPairCount(current_->LIMITTYPE, pairs->PairCount());
    // With LimitRange and three pairs, assigned is 1: component 1 takes the first pair's RIGHT,
    // and the two bounds are not used.
    for (int i = 1; i <= assigned; ++i) {
      manager->ComponentField(*current_->MAINKEY, i).assign(pairs->EntryAt(i).RIGHT);
    }
  }
  // Runs also without a range limit or key, and last, so the key components already hold the
  // limit's values.
  if (manager != nullptr) manager->PrepareNewRecord(true);
}

}  // namespace quillet
