// The built-in error table: the messages of every failure and question the program
// itself raises, packed at compile time into the loadable byte format.
#include "errors/error_table.h"

#include <array>

namespace quillet {
namespace {

// Stored order matters: where an id repeats in a later table, the later row wins.
// Double spaces inside messages are intended.
// One row a message, its text on a line of its own.
// clang-format off
constexpr ErrorRow kBuiltInRows[] = {
    {27, 5, "Invalid Key",
     "%File key file is invalid. Key must be rebuilt."},
    {26, 3, "Key was not built",
     "Error: (%ErrorText) repairing key for %File."},
    {10, 3, "File Creation Error",
     "Error: (%ErrorText) creating %File."},
    {24, 5, "Procedure not defined",
     "The Procedure %Message has not been defined."},
    {17, 5, "Range Error",
     "The value of %Field must be lower than %Message."},
    {18, 5, "Range Error",
     "The value of %Field must be higher than %Message."},
    {16, 5, "Range Error",
     "The value of %Field must be between %Message."},
    {14, 5, "Field contents error",
     "The value of %Field must be found in the %Message file."},
    {31, 5, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have been reset to original values."},
    {30, 5, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {4, 5, "Record Insert Error",
     "An error was experienced during the creation of a record. Error: %ErrorText."},
    {6, 5, "Record Was Not Updated",
     "This record was changed by another station.%Message"},
    {7, 5, "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes.%Message"},
    {34, 1, "Record Update Error",
     "An error was experienced changing this record. Do you want to try to save again?"},
    {33, 1, "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {20, 5, "Invalid Request",
     "This form cannot be used to insert a record"},
    {38, 5, "Invalid Request",
     "This form cannot be used to update a record"},
    {12, 5, "Invalid Request",
     "This form cannot be used to delete a record"},
    {8, 1, "Changes will be lost!",
     "Are you sure you want to cancel?"},
    {13, 5, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message"},
    {32, 1, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"},
    {19, 5, "File Load Error",
     "%File File Load Error.  Error: %ErrorText."},
    {36, 1, "Beginning of File Error",
     "The beginning of the file was encountered. Do you want to start again from the end of the file?"},
    {37, 1, "End of File Error",
     "The end of the file was encountered. Do you want to start again from the beginning?"},
    {23, 3, "File Access Error",
     "File (%File) could not be opened.  Error: %ErrorText."},
    {25, 5, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {11, 5, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {9, 1, "Confirm Delete",
     "Are you sure you want to delete the highlighted record?"},
    {35, 1, "Save Record",
     "Do you want to save the changes to this record?"},
    {21, 5, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {1, 5, "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
    {40, 5, "View Open Error",
     "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
    {3, 1, "Record Added",
     "This record has been added to the file. Do you want to add another record?"},
    {28, 5, "Record not read",
     "A record held by another station was encountered reading from the %File file."},
    {5, 5, "Add New Record?",
     "Record match not found, do you wish to add a new one?"},
    {15, 5, "Value Error",
     "The value of %Field must be in the list : %Message."},
    {22, 5, "No Records",
     "There are no records available to process."},
    {2, 5, "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {39, 2, "File Usage Error",
     "Attempt to use file (%File) before it was opened"},
    {41, 5, "Record Was Deleted",
     "This record was deleted by another station, so it cannot be changed."},
};
// clang-format on

constexpr bool FitsOneLengthByte(std::span<const ErrorRow> rows) {
  for (const ErrorRow& row : rows) {
    if (row.title.size() > kMaxErrorText || row.message.size() > kMaxErrorText) return false;
  }
  return true;
}
static_assert(FitsOneLengthByte(kBuiltInRows), "a built-in title or message is longer than 255 bytes");

constexpr auto kBuiltInTable = [] {
  std::array<std::uint8_t, PackedSize(kBuiltInRows)> packed{};
  PackErrorRows(kBuiltInRows, packed);
  return packed;
}();

}  // namespace

std::span<const std::uint8_t> BuiltInErrorTable() { return kBuiltInTable; }

}  // namespace quillet
