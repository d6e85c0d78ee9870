#include <string>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"

namespace qor::storage {

void SetDriverError(std::string_view driverCode, std::string_view message, int code) {
  SetError(code, ErrorTextFor(code), driverCode, message);
}

void SetConnectionError(FileState& state, Connection& connection) {
  EngineFailure failure = connection.failure();
  if (failure.runtimeCode == err::NoError) failure = {"", "the engine reported no reason", err::DriverError};
  if (state.engine) state.engine->refineFailure(state, failure);
  SetError(failure.runtimeCode, ErrorTextFor(failure.runtimeCode), failure.code, failure.message);
}

void SetConnectionError(FileState& state) { SetConnectionError(state, state.conn()); }

}  // namespace qor::storage
