#include "app/program_errors.h"

#include <filesystem>
#include <system_error>

#include "errors/error_ids.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"

namespace quillet {

std::string FullDataFilePath(std::string_view name) {
  if (name.empty() || name.find("://") != std::string_view::npos) return std::string(name);
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(name), failed);
  return failed ? std::string(name) : full.lexically_normal().string();
}

Outcome ProgramErrors::HandleHalt() {
  const bool missingFile = Current().ID == error_id::kAccessError && SAVEERRORCODE == qor::err::FileNotFound;
  if (!missingFile) return ErrorManager::HandleHalt();
  // Paths are the system's bytes (UTF-8); the message is in the program's character set.
  const std::string path = qor::Utf8ToCp1252(FullDataFilePath(qor::TrimRight(FILENAME.view())));
  SetFileName(path);
  EndProgramWith(ExpandText() + "  To make one, run \"kvd create " + path + "\" (an empty file) or \"kvd generate " +
                 path + " 1000\" (1,000 sample people).");
}

}  // namespace quillet
