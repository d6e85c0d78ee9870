// Makes the Qt backend without showing Qt to the caller: a program's entry point, which
// must not include Qt headers, chooses the desktop backend with
//
//   qor::UseBackend(qor::qt::MakeQtBackend(SplitToolkitArguments(argc, argv).toolkit));
//
// on the process's main thread, before any window exists. See qt_backend.h.
//
// Qt's standard options (-style NAME, -platform NAME, -reverse, -stylesheet FILE, ...,
// also written with two dashes or as -style=NAME) are accepted on the program's command
// line as every Qt program accepts them: SplitToolkitArguments takes them out, the
// program reads the rest, and the backend's QApplication gets them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/backend.h"

namespace qor::qt {

// How many words of a command line the Qt option `word` takes: 2 for one with a value
// given as the next word (-style fusion), 1 for a flag (-reverse) or one with its value
// joined (-style=fusion), 0 when `word` is none of Qt's options.
int ToolkitOptionWords(std::string_view word);

// A command line split in two: the program's own words (argv[0] first) and Qt's options.
struct SplitArguments {
  std::vector<std::string> program;
  std::vector<std::string> toolkit;
};
// Splits argv; words after "--" are the program's, whatever they look like.
SplitArguments SplitToolkitArguments(int argc, const char* const* argv);

// A new QtBackend (it makes the QApplication, with `toolkitArguments`, when none exists yet).
std::unique_ptr<Backend> MakeQtBackend(const std::vector<std::string>& toolkitArguments = {});

}  // namespace qor::qt
