// Message boxes and the program's halt.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

// Message box buttons, combined by addition; a box answers the one pressed.
namespace button {
inline constexpr int Ok = 1;
inline constexpr int Yes = 2;
inline constexpr int No = 4;
inline constexpr int Abort = 8;
inline constexpr int Retry = 16;
inline constexpr int Ignore = 32;
inline constexpr int Cancel = 64;
}  // namespace button

// The standard icons by their Windows numbers (32512 + n), which a four-byte icon code
// FF 01 lo hi carries as hi:lo.
enum class StandardIcon : int {
  Hand = 32513,         // an error
  Question = 32514,     // a question
  Exclamation = 32515,  // a warning
  Asterisk = 32516,     // information
};

// Icons, addressed by the runtime's four-byte codes.
namespace icon {
inline constexpr std::string_view Exclamation{"\xFF\x01\x03\x7F", 4};  // StandardIcon::Exclamation
inline constexpr std::string_view Asterisk{"\xFF\x01\x04\x7F", 4};     // StandardIcon::Asterisk
inline constexpr std::string_view Hand{"\xFF\x01\x01\x7F", 4};         // StandardIcon::Hand
}  // namespace icon

// Shows a modal message box on the calling thread and returns the button pressed.
// `buttons` is a sum of button codes, `defaultButton` one of them.
int MessageBox(std::string_view text, std::string_view caption, std::string_view iconCode, int buttons,
               int defaultButton);

// A file chooser: the files to offer and where to start. Paths are the file system's
// own bytes (UTF-8), not Windows-1252; the title is Windows-1252 like every window text.
struct FileChoice {
  std::string title;
  std::string filterName;           // e.g. "Data files"
  std::string extension;            // the files offered end with it, e.g. ".kvd"
  std::string folder;               // where the chooser starts; empty or missing: the person's home folder
  std::vector<std::string> recent;  // files opened before, most recent first, offered beside the folder
};

// Shows a modal file chooser on the calling thread; answers the chosen file's path, empty
// when the person cancelled.
std::string ChooseFile(const FileChoice& choice);

// Ends the program with exit code `level` after closing down the runtime. `text` is the
// reason (shown nowhere; recorded by the headless backend). Never returns; a test
// installs a halt handler to catch it (see the headless backend).
[[noreturn]] void HALT(int level, std::string_view text);

// What the headless backend throws on HALT (by default), so that a test can catch the
// end of the program. Carries the level and text given to HALT.
struct Halted : std::runtime_error {
  Halted(int exitLevel, std::string haltText)
      : std::runtime_error("HALT: " + haltText), level(exitLevel), text(std::move(haltText)) {}
  int level;
  std::string text;
};

}  // namespace qor
