// The built-in error table: the messages of every failure and question the program
// itself raises, packed at compile time into the loadable byte format.
#include "errors/error_table.h"

#include <array>

#include "errors/error_ids.h"
#include "errors/outcome.h"

namespace quillet {
namespace {

using enum Outcome;

// Stored order matters: where an id repeats in a later table, the later row wins.
// Double spaces inside messages are intended.
// One row a message, its text on a line of its own.
// clang-format off
constexpr ErrorRow kBuiltInRows[] = {
    {error_id::kInvalidKey, CodeOf(Notified), "Invalid Key",
     "%File key file is invalid. Key must be rebuilt."},
    {error_id::kKeyNotBuilt, CodeOf(Halt), "Key was not built",
     "Error: (%ErrorText) repairing key for %File."},
    {error_id::kCreationError, CodeOf(Halt), "File Creation Error",
     "Error: (%ErrorText) creating %File."},
    {error_id::kProcedureUndefined, CodeOf(Notified), "Procedure not defined",
     "The Procedure %Message has not been defined."},
    {error_id::kTooHigh, CodeOf(Notified), "Range Error",
     "The value of %Field must be lower than %Message."},
    {error_id::kTooLow, CodeOf(Notified), "Range Error",
     "The value of %Field must be higher than %Message."},
    {error_id::kOutOfRange, CodeOf(Notified), "Range Error",
     "The value of %Field must be between %Message."},
    {error_id::kNotInFile, CodeOf(Notified), "Field contents error",
     "The value of %Field must be found in the %Message file."},
    {error_id::kRestrictedUpdate, CodeOf(Notified), "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have been reset to original values."},
    {error_id::kRestrictedDelete, CodeOf(Notified), "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {error_id::kInsertError, CodeOf(Notified), "Record Insert Error",
     "An error was experienced during the creation of a record. Error: %ErrorText."},
    {error_id::kChangedElsewhere, CodeOf(Notified), "Record Was Not Updated",
     "This record was changed by another station.%Message"},
    {error_id::kChangedElsewhereRecall, CodeOf(Notified), "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes.%Message"},
    {error_id::kRetryUpdate, CodeOf(Confirm), "Record Update Error",
     "An error was experienced changing this record. Do you want to try to save again?"},
    {error_id::kRetryDelete, CodeOf(Confirm), "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {error_id::kCannotInsert, CodeOf(Notified), "Invalid Request",
     "This form cannot be used to insert a record"},
    {error_id::kCannotUpdate, CodeOf(Notified), "Invalid Request",
     "This form cannot be used to update a record"},
    {error_id::kCannotDelete, CodeOf(Notified), "Invalid Request",
     "This form cannot be used to delete a record"},
    {error_id::kChangesLost, CodeOf(Confirm), "Changes will be lost!",
     "Are you sure you want to cancel?"},
    {error_id::kDuplicateKey, CodeOf(Notified), "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message"},
    {error_id::kAutoIncrementError, CodeOf(Confirm), "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"},
    {error_id::kLoadError, CodeOf(Notified), "File Load Error",
     "%File File Load Error.  Error: %ErrorText."},
    {error_id::kBeginningOfFile, CodeOf(Confirm), "Beginning of File Error",
     "The beginning of the file was encountered. Do you want to start again from the end of the file?"},
    {error_id::kEndOfFile, CodeOf(Confirm), "End of File Error",
     "The end of the file was encountered. Do you want to start again from the beginning?"},
    {error_id::kAccessError, CodeOf(Halt), "File Access Error",
     "File (%File) could not be opened.  Error: %ErrorText."},
    {error_id::kNotUpdated, CodeOf(Notified), "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {error_id::kNotDeleted, CodeOf(Notified), "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {error_id::kConfirmDelete, CodeOf(Confirm), "Confirm Delete",
     "Are you sure you want to delete the highlighted record?"},
    {error_id::kSaveRecord, CodeOf(Confirm), "Save Record",
     "Do you want to save the changes to this record?"},
    {error_id::kTransactionCancelled, CodeOf(Notified), "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {error_id::kRetrievalError, CodeOf(Notified), "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
    {error_id::kViewOpenError, CodeOf(Notified), "View Open Error",
     "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
    {error_id::kRecordAdded, CodeOf(Confirm), "Record Added",
     "This record has been added to the file. Do you want to add another record?"},
    {error_id::kRecordNotRead, CodeOf(Notified), "Record not read",
     "A record held by another station was encountered reading from the %File file."},
    {error_id::kAddNewRecord, CodeOf(Notified), "Add New Record?",
     "Record match not found, do you wish to add a new one?"},
    {error_id::kNotInList, CodeOf(Notified), "Value Error",
     "The value of %Field must be in the list : %Message."},
    {error_id::kNoRecords, CodeOf(Notified), "No Records",
     "There are no records available to process."},
    {error_id::kAccessDenied, CodeOf(Notified), "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {error_id::kUsedBeforeOpen, CodeOf(Internal), "File Usage Error",
     "Attempt to use file (%File) before it was opened"},
    {error_id::kDeletedElsewhere, CodeOf(Notified), "Record Was Deleted",
     "This record was deleted by another station, so it cannot be changed."},
};
// clang-format on

constexpr bool FitsOneLengthByte(std::span<const ErrorRow> rows) {
  // Rows are checked one by one because PackedSize and PackErrorRows both cut an overlong text at
  // kMaxErrorText without a word. Their sizes would still agree, so a message of 300 bytes would
  // be stored with length byte 255 and lose its last 45 bytes, with nothing else to show it.
  for (const ErrorRow& row : rows) {
    // Title and message are tested separately, since each has a length byte of its own; their sum
    // may exceed 255. size() counts bytes, not characters, and leaves out the literal's
    // terminator. Exactly 255 bytes still fits.
    if (row.title.size() > kMaxErrorText || row.message.size() > kMaxErrorText) return false;
  }
  // An empty text passes too: it is packed as a length byte of 0 with no bytes after it.
  return true;
}
// Checked at compile time, so a row with an overlong text stops the build instead of reaching the
// user shortened. It has to test the rows themselves: once packed, a cut text looks like any other
// of 255 bytes.
static_assert(FitsOneLengthByte(kBuiltInRows), "a built-in title or message is longer than 255 bytes");

// The lambda is called on the spot, and constexpr makes the compiler run it, so the table needs no
// start-up code and is ready even for initializers that run before main. A write past the end of
// the array would be a compile error here, not a memory fault.
constexpr auto kBuiltInTable = [] {
  // The array's size must be a constant, which PackedSize can give because kBuiltInRows is
  // constexpr. Each row adds 5 fixed bytes and its two texts: the first row takes 5 + 11 + 46 = 62
  // bytes, so after the 2-byte count it fills offsets 2 to 63 and the second row starts at 64.
  std::array<std::uint8_t, PackedSize(kBuiltInRows)> packed{};
  // Rows are written in the order listed above, which keeps the rule that a later row wins. In the
  // first row the id lies at offsets 2 and 3, low byte first, severity 5 at 4, title length 11 at
  // 5, the title from 6, message length 46 at 17 and the message from 18 to 63. Bytes are split
  // off by shifting, so the result is the same whatever the byte order of the machine.
  PackErrorRows(kBuiltInRows, packed);
  // The texts were copied in as bytes, so the finished table holds no pointers into kBuiltInRows.
  return packed;
}();

}  // namespace

// The array converts to a span over all its bytes, and nothing is copied: every call answers the
// same static storage. That lets a caller keep pointers into the table after the span itself is
// gone. A local array here would leave them dangling.
std::span<const std::uint8_t> BuiltInErrorTable() { return kBuiltInTable; }

}  // namespace quillet
