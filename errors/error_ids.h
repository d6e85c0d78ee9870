// Names for the ids of the built-in error table (error_table.cpp), one for each of its
// rows. The ids are the table's (a program's own table may override any of them); their
// titles and messages live only there.
#pragma once

#include <cstdint>

namespace quillet::error_id {

inline constexpr std::uint16_t kRetrievalError = 1;          // Record Retrieval Error
inline constexpr std::uint16_t kAccessDenied = 2;            // Access Denied (trying read-only)
inline constexpr std::uint16_t kRecordAdded = 3;             // Record Added: add another? (question)
inline constexpr std::uint16_t kInsertError = 4;             // Record Insert Error
inline constexpr std::uint16_t kAddNewRecord = 5;            // Add New Record? (question)
inline constexpr std::uint16_t kChangedElsewhere = 6;        // Record Was Not Updated
inline constexpr std::uint16_t kChangedElsewhereRecall = 7;  // Record Was Not Updated, with the recall hint
inline constexpr std::uint16_t kChangesLost = 8;             // Changes will be lost! (question)
inline constexpr std::uint16_t kConfirmDelete = 9;           // Confirm Delete (question)
inline constexpr std::uint16_t kCreationError = 10;          // File Creation Error
inline constexpr std::uint16_t kNotDeleted = 11;             // Record was not deleted
inline constexpr std::uint16_t kCannotDelete = 12;           // Invalid Request: this form cannot delete
inline constexpr std::uint16_t kDuplicateKey = 13;           // Duplicate Key Error
inline constexpr std::uint16_t kNotInFile = 14;              // Field contents error
inline constexpr std::uint16_t kNotInList = 15;              // Value Error
inline constexpr std::uint16_t kOutOfRange = 16;             // Range Error: between
inline constexpr std::uint16_t kTooHigh = 17;                // Range Error: lower than
inline constexpr std::uint16_t kTooLow = 18;                 // Range Error: higher than
inline constexpr std::uint16_t kLoadError = 19;              // File Load Error
inline constexpr std::uint16_t kCannotInsert = 20;           // Invalid Request: this form cannot insert
inline constexpr std::uint16_t kTransactionCancelled = 21;   // Transaction cancelled
inline constexpr std::uint16_t kNoRecords = 22;              // No Records
inline constexpr std::uint16_t kAccessError = 23;            // File Access Error
inline constexpr std::uint16_t kProcedureUndefined = 24;     // Procedure not defined
inline constexpr std::uint16_t kNotUpdated = 25;             // Record was not updated
inline constexpr std::uint16_t kKeyNotBuilt = 26;            // Key was not built
inline constexpr std::uint16_t kInvalidKey = 27;             // Invalid Key
inline constexpr std::uint16_t kRecordNotRead = 28;          // Record not read (held elsewhere)
inline constexpr std::uint16_t kRestrictedDelete = 30;       // Referential Integrity Delete Error
inline constexpr std::uint16_t kRestrictedUpdate = 31;       // Referential Integrity Update Error
inline constexpr std::uint16_t kAutoIncrementError = 32;     // Auto Increment Error (question)
inline constexpr std::uint16_t kRetryDelete = 33;            // Record Delete Error (question)
inline constexpr std::uint16_t kRetryUpdate = 34;            // Record Update Error (question)
inline constexpr std::uint16_t kSaveRecord = 35;             // Save Record (question)
inline constexpr std::uint16_t kBeginningOfFile = 36;        // Beginning of File Error (question)
inline constexpr std::uint16_t kEndOfFile = 37;              // End of File Error (question)
inline constexpr std::uint16_t kCannotUpdate = 38;           // Invalid Request: this form cannot update
inline constexpr std::uint16_t kUsedBeforeOpen = 39;         // File Usage Error
inline constexpr std::uint16_t kViewOpenError = 40;          // View Open Error
inline constexpr std::uint16_t kDeletedElsewhere = 41;       // Record Was Deleted

}  // namespace quillet::error_id
