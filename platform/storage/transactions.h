// Transactions over keyed files. A file takes part when its property 29441 is set to 1
// (FILE_SET_PROPERTY); LOGOUT then begins one SQLite write transaction on every taking
// part file, and COMMIT or ROLLBACK ends them all. After a crash at any moment each file
// holds either none or all of a transaction's changes.
//
// Each file is its own database, so a transaction over several files commits them one
// after the other: a crash between two commits can leave the first file committed and the
// second not. Records written inside a transaction stay locked for other stations (43)
// until it ends. The transaction belongs to the calling thread.
#pragma once

namespace qor {

class File;

// Begins the transaction over the taking-part files (and `also`, when given), waiting up
// to `timeoutSeconds` for files another station is writing. Errors: 90 when a transaction
// is already open, when no file takes part, or when a file is closed or stays busy (none
// of the files is then in a transaction).
void LOGOUT(int timeoutSeconds, File* also = nullptr);
// Makes the transaction's changes permanent; 90 when none is open or a commit fails (the
// files not yet committed are then rolled back).
void COMMIT();
// Undoes the transaction's changes; 90 when none is open.
void ROLLBACK();

}  // namespace qor
