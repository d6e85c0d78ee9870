/*
 * Copies the settings file's name into a fixed buffer, cut to fit.
 */
#include "app/ini_manager.h"

#include "platform/core/text.h"

namespace quillet {

void IniManager::Setup(std::string_view fileName) {
  qor::StoreCString(FILENAME.bytes, sizeof FILENAME.bytes, fileName);
}

}  // namespace quillet
