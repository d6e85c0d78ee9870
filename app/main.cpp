// quillet: browse the records of Data.kvd, in the working directory, in the window
// "Browse the Data File". No arguments, no environment variables of its own; the process
// always ends with exit code 0.
#include <cstdio>
#include <exception>

#include "app/program_main.h"
#include "platform/qt/qt_backend_factory.h"
#include "platform/ui/backend.h"
#include "platform/ui/startup.h"

int main() {
  try {
    qor::UseBackend(qor::qt::MakeQtBackend());
    quillet::RunProgram();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillet: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "quillet: stopped by an unexpected failure\n");
  }
  qor::EndProcess(0);
}
