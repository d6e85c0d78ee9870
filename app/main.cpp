// quillet: browse the records of a data file (Data.kvd in the working directory unless the
// command line names another) in the window "Browse the Data File". The command line is
// described in app/command_line.h; with no arguments the program is the plain browse window.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_main.h"
#include "errors/error_manager.h"
#include "platform/qt/qt_backend_factory.h"
#include "platform/ui/backend.h"
#include "platform/ui/startup.h"

int main(int argc, char** argv) {
  // Qt's standard options (-style, -platform, -reverse, ...) are Qt's; the rest is ours.
  const qor::qt::SplitArguments arguments = qor::qt::SplitToolkitArguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& word : arguments.program) words.push_back(word.c_str());
  const quillet::CommandLine commandLine =
      quillet::ReadCommandLine(static_cast<int>(words.size()), words.data(), std::cout, std::cerr);
  if (!commandLine.run) return commandLine.exitCode;
  // A run that ends because of an error ends with a non-zero exit code; the error
  // manager's halt ends the process itself, with kHaltExitLevel.
  int exitCode = quillet::kHaltExitLevel;
  try {
    quillet::UseProgramOptions(commandLine.options);
    qor::UseBackend(qor::qt::MakeQtBackend(arguments.toolkit));
    exitCode = quillet::RunProgram();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillet: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "quillet: stopped by an unexpected failure\n");
  }
  qor::EndProcess(exitCode);
}
