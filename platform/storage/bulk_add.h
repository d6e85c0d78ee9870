// Adding many records to a file that has none, in one transaction (FILE_SEND
// "BULKADD=on"; kvd import and generate). Internal to the storage library.
//
// Every add puts the record's key value into each key's index, at a place of the index
// that has nothing to do with the last one: for a million records that costs about twice
// as much as the records themselves. Made at the end, an index costs one sort. So the
// first add of such a transaction to a file without records drops the indexes of the
// keys that allow duplicates, and the commit makes them again before it commits; a failure
// on the way rolls everything back, indexes included, as any failed commit does. Keys
// that forbid duplicates keep their index, which refuses a duplicate at the add that
// would make it (DuplicateKey). A read in the order of a dropped key makes its index first.
// The search index (search_index.h) is not written record by record meanwhile either: the
// commit (or such a read) makes it anew from the records, in one pass.
//
// Only a file whose records its own connection carries is added to so (not one attached
// to another file's transaction); others are added to record by record as always.
#pragma once

namespace qor::storage {

struct FileState;

// Before an add inside a transaction: drops the indexes as above when bulk adding was
// asked for and this is the transaction's first add to a file without records. False,
// with the runtime error set, when SQLite refused.
bool PrepareBulkAdd(FileState& state);

// Makes the dropped indexes again (before a commit, or before a read in their order).
// False, with the runtime error set, when SQLite refused.
bool RestoreDeferredKeys(FileState& state);

// Forgets what the ended transaction decided (a rollback brought the indexes back).
void EndBulkAdd(FileState& state);

}  // namespace qor::storage
