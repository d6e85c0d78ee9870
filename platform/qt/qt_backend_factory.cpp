/*
 * Sorts a command line into the program's own words and Qt's options, and makes the backend that
 * is given the latter. SplitToolkitArguments asks ToolkitOptionWords about a word and moves one or
 * two words at a time, so the two name tables decide what leaves the program's command line.
 */
#include "platform/qt/qt_backend_factory.h"

#include <algorithm>
#include <array>

#include "platform/qt/qt_backend.h"

namespace qor::qt {

namespace {

// The options QGuiApplication and QApplication read (and the X11 platform's).
constexpr std::array<std::string_view, 15> kValueOptions = {
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry",
    "title",         "name",       "qmljsdebugger"};
constexpr std::array<std::string_view, 6> kFlagOptions = {"reverse", "widgetcount", "nograb",
                                                          "dograb",  "sync",        "testability"};

bool Contains(const auto& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int ToolkitOptionWords(std::string_view word) {
  if (!word.starts_with('-')) return 0;
  word.remove_prefix(word.starts_with("--") ? 2 : 1);
  // A joined value makes the option a single word: "-style=fusion" is cut at '=' to "style" and
  // gives 1, while "-reverse=x" gives 0 because flags take no value.
  if (const auto equals = word.find('='); equals != std::string_view::npos)
    return Contains(kValueOptions, word.substr(0, equals)) ? 1 : 0;
  if (Contains(kValueOptions, word)) return 2;
  return Contains(kFlagOptions, word) ? 1 : 0;
}

SplitArguments SplitToolkitArguments(int argc, const char* const* argv) {
  SplitArguments split;
  int i = 0;
  if (argc > 0) split.program.emplace_back(argv[i++]);
  for (; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") break;
    const int words = ToolkitOptionWords(word);
    // A value option at the very end has no value to take; it stays with the program, which also
    // keeps argv[++i] below within argc.
    if (words == 0 || (words == 2 && i + 1 >= argc)) {
      split.program.emplace_back(word);
      continue;
    }
    split.toolkit.emplace_back(word);
    if (words == 2) split.toolkit.emplace_back(argv[++i]);
  }
  // Starts at "--" itself, so the program receives that word too.
  for (; i < argc; ++i) split.program.emplace_back(argv[i]);
  return split;
}

std::unique_ptr<Backend> MakeQtBackend(const std::vector<std::string>& toolkitArguments) {
  return std::make_unique<QtBackend>(toolkitArguments);
}

}  // namespace qor::qt
