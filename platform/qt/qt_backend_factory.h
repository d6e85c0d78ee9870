// Makes the Qt backend without showing Qt to the caller: a program's entry point, which
// must not include Qt headers, chooses the desktop backend with
//
//   qor::UseBackend(qor::qt::MakeQtBackend());
//
// on the process's main thread, before any window exists. See qt_backend.h.
#pragma once

#include <memory>

#include "platform/ui/backend.h"

namespace qor::qt {

// A new QtBackend (it makes the QApplication when none exists yet).
std::unique_ptr<Backend> MakeQtBackend();

}  // namespace qor::qt
