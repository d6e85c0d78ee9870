#include "platform/storage/check/stored_declaration.h"

namespace qor::storage {

bool NotMadeByTheDriver(const FileState& state) {
  SetDriverError("declaration", DisplayName(state) + " was not made by the KORVANTE driver");
  return false;
}

bool CheckStoredDeclaration(FileState& state, bool present, const std::vector<DeclarationRow>& rows) {
  if (!present) return NotMadeByTheDriver(state);
  // The orders declared in the file become its keys after the declaration's own.
  std::vector<DeclarationRow> declaration;
  if (!TakeStoredRows(state, rows, declaration)) return false;
  state.route(nullptr);
  return JudgeDeclarationRows(DisplayName(state), declaration, state.file->declaration(), state.formatVersion);
}

}  // namespace qor::storage
