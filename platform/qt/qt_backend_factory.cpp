/*
 * Constructs a QtBackend on the calling thread, where its queued calls will run.
 */
#include "platform/qt/qt_backend_factory.h"

#include "platform/qt/qt_backend.h"

namespace qor::qt {

std::unique_ptr<Backend> MakeQtBackend() { return std::make_unique<QtBackend>(); }

}  // namespace qor::qt
