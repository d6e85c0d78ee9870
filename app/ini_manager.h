// IniManager: holds the name of the program's settings file.
//
// The program keeps its settings in code; the settings file is named but never opened,
// read or written, so a missing, empty or unreadable file changes nothing.
#pragma once

#include <string_view>

#include "platform/core/field_types.h"

namespace quillet {

class IniManager {
 public:
  // Longest name kept; a longer one is cut.
  static constexpr std::size_t kMaxName = 259;

  // FILENAME := fileName, cut to 259 characters. The file itself is not touched.
  void Setup(std::string_view fileName);

  // The settings file's name, zero-terminated; empty until Setup.
  qor::CStr<kMaxName + 1> FILENAME;
};

}  // namespace quillet
