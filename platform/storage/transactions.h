// Transactions over keyed files. A file takes part when its property 29441 is set to 1
// (FILE_SET_PROPERTY); LOGOUT then begins one transaction over every taking part file,
// and COMMIT or ROLLBACK ends it. A crash at any moment leaves every file either before or
// after the transaction, never between. The files must be stored by one engine: all on
// this machine, or all in one database of one server reached as one user (else NoTransactions).
//
// On a server the first file's connection carries one server transaction, and every other
// file is read and written through it; other stations read and write other records
// meanwhile, while the records it wrote stay locked for them (RecordHeld) until it ends. Inside it, adds to a file
// whose keys all allow duplicates are sent to the server in batches (COPY): a failure of one of them is reported by the
// call that sends the batch (a later add, a read, COMMIT), and the transaction is then lost: COMMIT fails and nothing
// of it is written. A write to a file with a key without duplicates runs in a savepoint, so a duplicate (DuplicateKey)
// fails that write alone.
//
// On this machine the first file's connection carries the transaction; every other file
// taking part is attached to it and read and written through it until the transaction
// ends, so SQLite commits all of them at once (a super-journal beside the first file). That needs
// rollback journals: files are made so, and a file that an older version left in
// write-ahead-log mode turns to a rollback journal when it is opened for writing with no
// other station on it. Records written inside a transaction stay locked for other
// stations (RecordHeld) until it ends. Other stations read on while it is open, but wait (for as
// long as their "Recover=" allows) while it commits, and from the moment it has changed
// more than its 64 MiB page cache holds, since SQLite then writes the files in place.
// The transaction belongs to the calling thread; closing one of its files rolls it back
// over every file.
#pragma once

namespace qor {

class File;

// Begins the transaction over the taking-part files (and `also`, when given), waiting up
// to `timeoutSeconds` for files another station is writing (on this machine; a server
// does not make a transaction wait to begin). Errors (none of the files is then in a
// transaction): DriverError when a transaction is already open, when no file takes part, when a
// file is closed, stays busy or takes part twice (two File objects on one file); NoTransactions when
// a file is open read only, when the files are not stored by one engine, or on a server
// not in one database reached as one user, when one of several files is still in
// write-ahead-log mode, or when more than 11 files on this machine take part (SQLite
// attaches at most 10 databases to the carrying connection).
void LOGOUT(int timeoutSeconds, File* also = nullptr);
// Makes the transaction's changes permanent in every file at once; DriverError when none is open,
// when closing a file rolled it back, or when the commit fails (it is then rolled back).
void COMMIT();
// Undoes the transaction's changes; DriverError when none is open (after a close rolled it back: 0).
void ROLLBACK();

}  // namespace qor
