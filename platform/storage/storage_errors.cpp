/*
 * Both functions hand SetError one error with four parts: the runtime code, its text, the driver's
 * code and the driver's message. One takes the runtime code from its caller, the other works it
 * out from SQLite's result.
 */
#include <string>

#include "platform/core/error_state.h"
#include "platform/storage/file_health.h"
#include "platform/storage/file_impl.h"

namespace qor::storage {

void SetDriverError(std::string_view driverCode, std::string_view message, int code) {
  SetError(code, ErrorTextFor(code), driverCode, message);
}

void SetSqliteError(FileState& state, int rc) {
  int extended = state.conn().lastCode() != SQLITE_OK ? state.conn().lastCode() : rc;
  // The low byte of an extended code is its primary code. A last code of 2067 (2067 & 0xFF = 19)
  // refines an rc of 19, but one of another kind gives way to rc.
  if ((extended & 0xFF) != (rc & 0xFF)) extended = rc;
  std::string message = state.conn().lastMessage().empty() ? sqlite3_errstr(rc) : state.conn().lastMessage();
  int code = err::DriverError;
  switch (extended & 0xFF) {
    case SQLITE_CONSTRAINT:
      if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) code = err::DuplicateKey;
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      code = err::AccessDenied;
      break;
    case SQLITE_CORRUPT: {
      std::string report;
      if (state.open && CheckIntegrity(state.db.handle(), report) == err::InvalidKeyFile) {
        code = err::InvalidKeyFile;
        message += " (key index damaged: " + report + ")";
      }
      break;
    }
    default:
      break;
  }
  SetError(code, ErrorTextFor(code), std::to_string(extended), message);
}

}  // namespace qor::storage
