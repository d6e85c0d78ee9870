// Transactions over keyed files. A file takes part when its property 29441 is set to 1
// (FILE_SET_PROPERTY); LOGOUT then begins one SQLite write transaction over every taking
// part file, and COMMIT or ROLLBACK ends it. A crash at any moment leaves every file either
// before or after the transaction, never between.
//
// The first file's connection carries the transaction; every other file taking part is
// attached to it and read and written through it until the transaction ends, so SQLite
// commits all of them at once (a super-journal beside the first file). That needs
// rollback journals: files are made so, and a file that an older version left in
// write-ahead-log mode turns to a rollback journal when it is opened for writing with no
// other station on it. Records written inside a transaction stay locked for other
// stations (43) until it ends. Other stations read on while it is open, but wait (for as
// long as their "Recover=" allows) while it commits, and from the moment it has changed
// more than its 64 MiB page cache holds, since SQLite then writes the files in place.
// The transaction belongs to the calling thread; closing one of its files rolls it back
// over every file.
#pragma once

namespace qor {

class File;

// Begins the transaction over the taking-part files (and `also`, when given), waiting up
// to `timeoutSeconds` for files another station is writing. Errors (none of the files is
// then in a transaction): 90 when a transaction is already open, when no file takes part,
// when a file is closed, stays busy or takes part twice (two File objects on one path);
// 80 when a file is open read only, when one of several files is still in
// write-ahead-log mode, or when more than 11 files take part (SQLite attaches at most 10
// databases to the carrying connection).
void LOGOUT(int timeoutSeconds, File* also = nullptr);
// Makes the transaction's changes permanent in every file at once; 90 when none is open,
// when closing a file rolled it back, or when the commit fails (it is then rolled back).
void COMMIT();
// Undoes the transaction's changes; 90 when none is open (after a close rolled it back: 0).
void ROLLBACK();

}  // namespace qor
