// FileManager: one keyed file of the runtime, on behalf of every window and thread that
// uses it.
//
// It knows the file's record buffer and keys, opens and closes the file with counted,
// possibly delayed (lazy) opening, carries out the record operations (prepare, add,
// rewrite, re-read, read forward, automatic numbering of key components, checks),
// saves and restores copies of the record buffer and whole file states, and reports
// every failure by error id through the error manager, capturing the runtime's error
// state at the moment of the failure so that "%ErrorText" names the real cause.
//
// Calling order: Setup; then the owner sets BUFFER and any defaults it wants changed
// (CREATE, LOCKRECOVER, LAZYOPEN, OPENMODE, SKIPHELDRECORDS); DeclareKey once per key;
// then OpenFile / record operations / CloseFile in matched pairs; Teardown last.
//
// Results are Outcome codes: Proceed for success, Notified when the operation was not
// done (the user has been told, or need not be), Halt for a hard failure, or whatever
// the error manager's Report answered for a reported error. Operations that read or
// write the file make sure it is open first (EnsureOpen); AddRecord, UpdateRecord,
// ReserveAutoNumber, ReadNextRecord and RereadAt answer Halt at once when that fails.
//
// Threads: one manager serves all threads. The open count, the physical open, the
// end-of-file flag, the pending auto-numbered record and the last error live in one
// usage record per thread when the runtime keeps a separate file per thread (file
// property 31893), else in one record shared by all. Everything else is shared and not
// locked; the runtime's File is used by one thread at a time, and so is its manager.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/error_manager.h"
#include "errors/outcome.h"
#include "files/file_manager_types.h"
#include "platform/core/field_ref.h"
#include "platform/core/queue.h"

namespace qor {
class File;
class Key;
}  // namespace qor

namespace quillet {

class RelatedFiles;

class FileManager {
 public:
  FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // --- Virtual operations, in slot order -------------------------------------------

  // Makes the record's fields known by their labels to the expression evaluator.
  virtual void ExposeFields();
  // Removes a record that automatic numbering added in advance (nothing reserved: 0).
  // With a related-files manager the record is deleted with its relations applied
  // (without asking); its failure is answered. Else the delete's own error is ignored.
  virtual Outcome WithdrawAutoNumber(RelatedFiles* related);
  // One use less in the calling thread; the runtime's close when none is left. Always 0.
  virtual Outcome CloseFile();
  // True when the record buffer and its memo parts equal the saved copy `copyId`
  // (trailing spaces do not count); false when the file cannot be opened. The copy stays.
  virtual bool BufferMatches(std::uint16_t copyId);
  // Writes the buffer as a new record (or completes the one auto-numbering added in
  // advance). A check that fails, or a duplicate key (kDuplicateKey names the key), gives 5;
  // other failures report kInsertError.
  virtual Outcome AddRecord();
  // Counts one use in the calling thread; opens the file now unless LAZYOPEN.
  virtual Outcome OpenFile();
  // Numbers the auto-numbered key components from the file and adds the record at once,
  // reporting failures (three failed adds in a row: kAutoIncrementError, Yes tries again).
  virtual Outcome ReserveAutoNumber();
  // Hook for derived classes: give a new record its initial values. Does nothing here.
  virtual void SetInitialValues();
  // Starts a new record: blanks the buffer unless keepBuffer, SetInitialValues, and the
  // reservation of its numbers when a key is auto-numbered.
  virtual Outcome PrepareNewRecord(bool keepBuffer);
  // NoteError(id), then RaiseLastError.
  virtual Outcome RaiseError(std::uint16_t id);
  // Reports the error noted last for the calling thread; answers the report's result.
  virtual Outcome RaiseLastError();
  // Reports `id` with "%Message" := text; the noted error stays as it was.
  virtual Outcome RaiseErrorWithText(std::uint16_t id, std::string_view text);
  // As ReserveAutoNumber, without any message: failures answer 5.
  virtual Outcome ReserveAutoNumberQuietly();
  // Checks field n (1-based) before a write; 0 passes. The base class has no rules.
  virtual Outcome CheckField(int field);
  // Checks fields first..last, stopping at the first that fails, whose number goes to
  // *failed (when given).
  virtual Outcome CheckFieldSpan(int first, int last, int* failed);
  // Checks every field of the record.
  virtual Outcome CheckAllFields(int* failed);

  virtual ~FileManager();

  // --- Set-up and keys -------------------------------------------------------------

  // Creates the queues, sets the defaults, reads the declared name and registers the
  // manager in the file registry. A manager set up already is torn down first.
  void Setup(qor::File& file, ErrorManager& errors);
  // Unregisters the manager and releases everything Setup and DeclareKey created,
  // including buffer copies never reinstated. Without a Setup it does nothing.
  void Teardown();
  // Declares a key of the file: its description (cut to 80 characters), the number of
  // its auto-numbered component (0 none) and, read from the runtime, its components,
  // duplicates, case and primary-key attributes.
  void DeclareKey(qor::Key& key, std::uint8_t autoComponent, std::string_view description);

  // The order text of `key` from component `first` on (0 counts as 1): the components'
  // terms joined by ",", "-" before a descending one; at most 511 characters. Empty for
  // no key, an undeclared key or a first component beyond the last.
  std::string KeyOrderText(qor::Key* key, int first = 1);
  // Number of components of a declared key; 0 for a key not declared.
  int ComponentCount(qor::Key& key);
  // The term of component n in an order text; empty when there is none.
  std::string ComponentName(qor::Key& key, int n);
  // A reference to the record field of component n; empty when there is none.
  qor::FieldRef ComponentField(qor::Key& key, int n);
  // Clears components first..last (stopping at the first number without a component)
  // towards the end of the key order (toHigh) or its start: an ascending component sent
  // to the end, or a descending one sent to the start, gets the highest value of its
  // type; every other one is cleared to blank or zero.
  void ClearComponents(qor::Key& key, int first, int last, bool toHigh);
  // Makes the key's entry the current record of KEYS; answers false (and leaves an
  // empty current entry) for a key not declared.
  bool SelectKey(qor::Key& key);

  // --- Names and usage ---------------------------------------------------------------

  // The file's name as messages show it: FILENAME's value when set, else FILENAMEVALUE,
  // without trailing blanks.
  std::string FileNameText() const;
  // Makes the calling thread's usage record current (creating it) and tells the error
  // manager the file's name.
  void SelectUsage();
  // Carries out a delayed open now. 0 when the file is ready; kUsedBeforeOpen when this thread
  // never called OpenFile; an open failure as OpenFile reports it. The record buffer
  // survives the delayed open.
  Outcome EnsureOpen();
  // The calling thread's usage record (a copy), after SelectUsage.
  FileUsage Usage();

  // --- Record operations -------------------------------------------------------------

  // Rewrites the current record. mode 0 quiet, 1 report, 2 report with the recall hint:
  // a record another station changed since a watched read gives kChangedElsewhere (kChangedElsewhereRecall with mode
  // 2), re-reads it so that the buffer shows that station's version (watched again), and answers 5; the message lists
  // each field in which that version differs from what was being written, both values side by side. Other failures
  // kNotUpdated.
  Outcome UpdateRecord(int mode);
  // After a write refused because another station changed the record: onto the record
  // buffer, which holds that station's version, the fields in which copy `typed`
  // differs from copy `base` (what the person changed since the record was read), field
  // by field, memo parts likewise. Every other field keeps the other station's value.
  // Both copies stay.
  void MergeChangedFields(std::uint16_t base, std::uint16_t typed);
  // Whether the calling thread's last noted failure was a write refused because another
  // station changed the record (error_id::kChangedElsewhere or kChangedElsewhereRecall).
  bool ChangedElsewhere();
  // Reads the next record in the current order. End of file: 5 (AtEndOfFile then true).
  // A record held by another station: skipped with SKIPHELDRECORDS, else kRecordNotRead (5
  // when not reporting). Other failures: kRetrievalError (Halt when not reporting).
  Outcome ReadNextRecord(bool report);
  // ATEOF of the calling thread.
  bool AtEndOfFile();
  // Position text of the current record (by the primary key when there is one); empty
  // when the file cannot be opened or has no current record.
  std::string PositionText();
  // Reads the record at a position again: 0, or 5 when it cannot be read.
  Outcome RereadAt(std::string_view position);

  // --- Buffer copies and file states -------------------------------------------------

  // Saves the record buffer and its memo parts; answers the copy's id (never 0).
  std::uint16_t CaptureBuffer();
  // Puts copy `copyId` back into the buffer (apply) or only drops it; copyId := 0.
  // Id 0 does nothing.
  void ReinstateBuffer(std::uint16_t& copyId, bool apply);
  // Saves the buffer, the key the file reads by, the hold and watch state and the
  // current record's position; answers the state's id.
  std::uint16_t CaptureFileState();
  // Returns the file to a saved state: the saved record current again, read the same
  // way, and the buffer exactly as it was at capture (unsaved edits included); then
  // stateId := 0. When the file cannot be opened the state stays saved.
  void ReinstateFileState(std::uint16_t& stateId);

  // --- Errors ------------------------------------------------------------------------

  // Captures the runtime's error state now and remembers `id` for the calling thread.
  void NoteError(std::uint16_t id);
  // Forgets the calling thread's last noted failure (LASTERROR 0): a caller that asks
  // afterwards what made a write fail learns it of that write only.
  void ForgetLastError();

  // --- Fields, in declared order ---------------------------------------------------

  FileManager* ALIASEDFILE = nullptr;  // checks and PrepareNewRecord go through it when set
  RecordBufferRef BUFFER;              // the file's record buffer; set by the owner
  qor::Queue* BUFFERS = nullptr;       // BufferCopy records in ID order
  std::uint8_t CREATE = 0;             // create a missing file; default 1
  ErrorManager* ERRORS = nullptr;
  qor::File* FILE = nullptr;
  qor::FieldRef FILENAME;            // a variable holding the name shown in messages
  char FILENAMEVALUE[256] = {};      // the declared name, blank-padded
  std::uint8_t HASAUTOINC = 0;       // some key has an auto-numbered component
  qor::Queue* INFO = nullptr;        // FileUsage records
  qor::Queue* KEYS = nullptr;        // KeyEntry records in declaration order
  std::uint8_t LAZYOPEN = 0;         // delay the runtime's open; default 1
  std::int16_t LOCKRECOVER = 0;      // sent as "Recover=" when access is denied; default 10
  qor::OpenMode OPENMODE{};          // default ReadWriteShared
  std::uint8_t PRIMARYKEY = 0;       // position in KEYS of the primary key, 0 none
  qor::Queue* SAVED = nullptr;       // FileState records in ID order
  std::uint8_t SKIPHELDRECORDS = 0;  // forward reads skip records held elsewhere

 protected:
  // The open algorithm: counts the use (count), opens now unless lazy (force opens
  // regardless), recovers from denied access, a missing file and a damaged key index,
  // and reports (report) or only answers 5 on failure. Denied write access opens the file
  // read only; kAccessDenied ("trying read-only") is told once the read-only open got past the
  // file's access, so a file that cannot be read at all gets its kAccessError alone.
  Outcome OpenCore(bool report, bool count, bool force);

 private:
  Outcome ReserveAutoNumberCore(bool report);
  // The new value of an auto-numbered component, read from the file into *value; false
  // when the read failed otherwise than with "no record" (the error is noted as 1).
  bool NextAutoNumber(const KeyEntry& entry, double* value);
  Outcome StopWithAccessError(bool report);
  void WriteUsage();
  int MemoCount() const;
  // Lines naming each field in which the record buffer differs from `written` (a record's
  // bytes), with both values; empty when none differs.
  std::string ChangedFieldsText(std::string_view written) const;
  void* RecordStart() const;
  std::uint32_t RecordSize() const;
  KeyEntry KeyEntryAt(int n) const;
  qor::Key* PrimaryKey() const;
  std::uint16_t NextCopyId() const;
  std::uint16_t NextStateId() const;
  void AppendCopy(std::int32_t id, std::string_view bytes);
  bool TakeCopy(std::int32_t id, std::string* bytes);
  bool FindCopy(std::int32_t id, BufferCopy* copy) const;
  // Copies this record buffer into the alias's buffer, runs `check` on the alias and
  // gives the alias its buffer back.
  template <typename Check>
  Outcome CheckThroughAlias(Check check);

  FileUsage usage_;         // record buffer of INFO: the current usage
  KeyEntry key_;            // record buffer of KEYS: the current key
  KeyComponent component_;  // record buffer of every key's FIELDS
  BufferCopy copy_;         // record buffer of BUFFERS
  FileState state_;         // record buffer of SAVED
};

}  // namespace quillet
