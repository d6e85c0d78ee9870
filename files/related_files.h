// RelatedFiles: one file, through its FileManager, together with the files related to
// it by linking fields.
//
// It opens and closes the whole group, once per file per outermost call even when the
// relations form a circle, and it changes and deletes records so that the records of
// related files that point to them follow the rules of each relation (referential
// integrity): left alone, refused, cleared or carried along. With USELOGOUT set each
// change and its consequences run inside one transaction of the runtime, committed at
// the end or rolled back at the point of failure.
//
// Calling order: Setup; AppendRelation once per relation (filling each relation's pair
// list with the linking fields, left this file's field, right the related file's);
// then OpenWithRelations / record changes / CloseWithRelations in matched pairs;
// Teardown last. Before a form edits a record of this file SaveLinkValues must have run,
// so that UpdateWithRelations can tell which linking fields changed.
//
// Results are Outcome codes as in FileManager. Everything runs on the thread that owns
// the files; the traversal counter shared by all objects is not locked.
#pragma once

#include <cstdint>

#include "errors/outcome.h"
#include "files/buffered_pair_list.h"
#include "platform/core/queue.h"

namespace qor {
class Key;
}

namespace quillet {

class FileManager;

// What a change or a delete of a record does to the records linked to it.
enum LinkMode : std::uint8_t {
  LinkNone = 0,      // nothing
  LinkClear = 1,     // linked records get their linking fields cleared
  LinkRestrict = 2,  // refused while a linked record exists (change: kRestrictedUpdate, delete: kRestrictedDelete)
  LinkCascade = 3,   // linked records get the new values (change) or are deleted (delete)
};

// True for the modes that act (1 to 3); any other value does nothing.
constexpr bool IsActiveLinkMode(std::uint8_t mode) { return mode >= LinkClear && mode <= LinkCascade; }

class RelatedFiles;

// One relation of a file (record of RELATIONS).
struct Relation {
  RelatedFiles* FILE = nullptr;        // the related file
  BufferedPairList* FIELDS = nullptr;  // linking fields; owned by the relation
  qor::Key* HISKEY = nullptr;          // the related file's key that leads with its linking fields
  std::uint8_t UPDATEMODE = LinkNone;
  std::uint8_t DELETEMODE = LinkNone;
};

// The program-wide counter of open, close and quick-scan passes; starts at 1.
extern std::int32_t TraversalCounter;

class RelatedFiles {
 public:
  RelatedFiles() = default;
  RelatedFiles(const RelatedFiles&) = delete;
  RelatedFiles& operator=(const RelatedFiles&) = delete;

  // --- Virtual operations, in slot order -------------------------------------------

  // ME.WithdrawAutoNumber with this object: the record numbered in advance is deleted
  // with its relations applied. Non-zero when that failed.
  virtual Outcome WithdrawAutoNumber();
  // Closes this file and, once each, every related file. Callers pass nested false.
  // Always 0.
  virtual Outcome CloseWithRelations(bool nested);
  // Deletes the current record and applies every relation's delete mode, inside a
  // transaction when USELOGOUT. With ask, kConfirmDelete comes first (anything but Yes: 5).
  // When the record itself cannot be deleted, kRetryDelete offers to try again.
  virtual Outcome DeleteWithRelations(bool ask);
  // On the related file's object: applies a delete mode to the records linked (through
  // `key`) to the record being deleted, whose linking values are the pairs' left fields.
  virtual Outcome DeleteLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode);
  // Tears down and frees every relation's pair list and disposes of RELATIONS. Without
  // a Setup it does nothing.
  virtual void Teardown();
  // Opens this file and, once each, every related file; the outermost file is really
  // opened at once even when its manager is lazy. Callers pass nested false.
  virtual Outcome OpenWithRelations(bool nested);
  // Every relation's buffers := this file's current linking values.
  virtual void SaveLinkValues();
  // Sends the driver's quick-scan option, on (1) or off, to this file and, when
  // propagate is not 0, to related files: 1 those without HISKEY, 2 those with one,
  // any other value all of them. Callers pass propagate without the marker bit 0x80.
  virtual void SwitchQuickScan(std::uint8_t on, std::uint8_t propagate);
  // Rewrites the current record (ME.UpdateRecord(mode + 1): mode 0 reports a change by
  // another station as kChangedElsewhere, mode 1 as kChangedElsewhereRecall) and applies every relation's update
  // mode to the linked records whose linking values changed. Answers 0, 5 when the
  // record was changed elsewhere or a relation refused, 1 for another failure that the
  // caller may offer to retry.
  virtual Outcome UpdateWithRelations(std::uint8_t mode);
  // On the related file's object: applies an update mode to the records linked to the
  // old linking values (the pairs' buffers) of a changed record.
  virtual Outcome UpdateLinked(qor::Key* key, BufferedPairList& pairs, std::uint8_t mode);

  virtual ~RelatedFiles();

  // --- Set-up ----------------------------------------------------------------------

  // ME := file manager; an empty RELATIONS; USELOGOUT := useTransactions. An object set
  // up already is torn down first.
  void Setup(FileManager& file, bool useTransactions);
  // Appends a relation to `related` and answers its pair list, set up and empty, for
  // the caller to fill with AppendPair(this file's field, the related file's field).
  // `hisKey` is the related file's key whose leading components are its linking fields
  // (needed for every active mode). Null before Setup.
  BufferedPairList* AppendRelation(RelatedFiles& related, qor::Key* hisKey, std::uint8_t updateMode,
                                   std::uint8_t deleteMode);
  // Number of relations; relation n (1-based), empty outside 1..RelationCount().
  int RelationCount() const;
  Relation RelationAt(int n) const;

  // --- Fields, in declared order ---------------------------------------------------

  FileManager* ME = nullptr;
  qor::Queue* RELATIONS = nullptr;    // Relation records in the order they were appended
  RelatedFiles* ALIASFILE = nullptr;  // kept for derived classes; no operation uses it
  std::uint8_t USELOGOUT = 0;         // frame changes in transactions; cleared for good on err::NoTransactions
  std::int32_t LASTTOUCHED = 0;       // TraversalCounter when last reached by a pass

 private:
  Outcome DeleteOnce(bool* mayRetry);
  Outcome UpdateLinkedRecord();

  // Shared by changes and deletes (related_files.cpp).

  // Opens the group and, with USELOGOUT, enlists the files `enlist` reaches and frames
  // the transaction over them.
  Outcome BeginChange(Outcome (*enlist)(RelatedFiles&));
  // Ends a change: commits it when `result` is Proceed, else rolls back a transaction
  // still open; closes the group; answers `result`.
  Outcome EndChange(Outcome result);
  // Every relation's delete mode, or update mode where the linking values changed,
  // applied to the records linked to the current one; stops at the first failure.
  Outcome DeleteDependants();
  Outcome UpdateDependants();
  // Saves this file's state and positions at the first record linked through `key`: the
  // pairs' right fields get the linking values, the buffers (the old values) or else
  // the left fields. Answers the saved state's id.
  std::uint16_t StartLinkedScan(qor::Key& key, BufferedPairList& pairs, bool byOldValues);
  // Reads the next record of a scan: true when there is one. At the end false; after a
  // failed read (an error, or a record held by another station) also false, with the
  // transaction rolled back, the read's error reported and *result := Notified.
  bool ReadLinked(Outcome* result);
  // Rolls back the transaction and reports the error noted last (first noting `id`);
  // answers the report's result.
  Outcome RollbackAndReport();
  Outcome RollbackAndReport(std::uint16_t id);

  Relation relation_;  // record buffer of RELATIONS
};

}  // namespace quillet
