// Enlisting related files in a transaction of the runtime and ending it. Internal to
// the files library.
//
// Only one transaction is open at a time (the runtime frames one); the frame remembers
// whether it is open, so that a failure anywhere in a cascade rolls back exactly once and
// an outermost operation never returns with a transaction left open.
#pragma once

#include "errors/outcome.h"

namespace quillet {
class RelatedFiles;
}

namespace quillet::detail {

// Enlisting makes a file take part in the next transaction when its USELOGOUT is set. A
// driver that cannot take part (err::NoTransactions) clears that USELOGOUT for good; other failures
// report kTransactionCancelled and answer 5, and enlisting stops there.

// o, and the files its update modes clear or carry along, recursively.
Outcome EnlistForUpdate(RelatedFiles& o);
// o, the files its delete cascades reach, and the files they clear with everything
// those rewrites reach by their update modes.
Outcome EnlistForDelete(RelatedFiles& o);

// Frames the transaction over the enlisted files; a failure reports kTransactionCancelled through
// o's file manager and answers 5. When no file was enlisted (each one's driver cannot
// take part) nothing is framed and the change goes on without a transaction.
Outcome BeginTransaction(RelatedFiles& o);
// Commits or rolls back the open transaction; without one they do nothing.
void CommitTransaction();
void RollbackTransaction();

}  // namespace quillet::detail
