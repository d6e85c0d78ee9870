#include "files/transaction_frame.h"

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"

namespace quillet::detail {

namespace {

bool transactionOpen = false;  // between BeginTransaction and the commit or rollback
int enlisted = 0;              // files enlisted for the next transaction

// Makes o's file take part in the next transaction when o.USELOGOUT is set.
Outcome EnlistFile(RelatedFiles& o) {
  o.ME->EnsureOpen();
  if (o.USELOGOUT == 0) return Outcome::Proceed;
  qor::FILE_SET_PROPERTY(*o.ME->FILE, qor::prop::Transaction, 0, "1");
  const int error = qor::ERRCODE();
  if (error == qor::err::NoError) {
    ++enlisted;
    return Outcome::Proceed;
  }
  if (error == qor::err::NoTransactions) {
    o.USELOGOUT = 0;  // the driver cannot take part: changes of this file go on without
    return Outcome::Proceed;
  }
  o.ME->RaiseError(error_id::kTransactionCancelled);
  return Outcome::Notified;
}

}  // namespace

Outcome EnlistForUpdate(RelatedFiles& o) {
  Outcome result = EnlistFile(o);
  for (int n = 1; n <= o.RelationCount() && result == Outcome::Proceed; ++n) {
    const Relation relation = o.RelationAt(n);
    if (relation.UPDATEMODE == LinkClear || relation.UPDATEMODE == LinkCascade) {
      result = EnlistForUpdate(*relation.FILE);
    }
  }
  return result;
}

Outcome EnlistForDelete(RelatedFiles& o) {
  Outcome result = EnlistFile(o);
  for (int n = 1; n <= o.RelationCount() && result == Outcome::Proceed; ++n) {
    const Relation relation = o.RelationAt(n);
    if (relation.DELETEMODE == LinkCascade) {
      result = EnlistForDelete(*relation.FILE);
    } else if (relation.DELETEMODE == LinkClear) {
      // Clearing the links rewrites those records, with all that their update modes do.
      result = EnlistForUpdate(*relation.FILE);
    }
  }
  return result;
}

Outcome BeginTransaction(RelatedFiles& o) {
  const bool any = enlisted > 0;
  enlisted = 0;
  if (!any) return Outcome::Proceed;  // no file can take part: the change goes on without
  qor::LOGOUT(2, nullptr);
  if (qor::ERRCODE() != qor::err::NoError) {
    o.ME->RaiseError(error_id::kTransactionCancelled);
    return Outcome::Notified;
  }
  transactionOpen = true;
  return Outcome::Proceed;
}

void CommitTransaction() {
  if (!transactionOpen) return;
  transactionOpen = false;
  qor::COMMIT();
}

void RollbackTransaction() {
  if (!transactionOpen) return;
  transactionOpen = false;
  qor::ROLLBACK();
}

}  // namespace quillet::detail
