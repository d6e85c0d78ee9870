// man_keys TEMPLATE OUTPUT: writes the manual page TEMPLATE with its line kMarker replaced
// by the table of keys (resources/key_help.h) in roff, part by part, so that the page's
// keys are those the help window shows. Run by the build.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "resources/key_help.h"

namespace {

constexpr std::string_view kMarker = ".\\\" KEYS-TABLE (the build puts the table of keys here)";

// `text` as roff text: backslashes and hyphens escaped, no control character at a line's start.
std::string Roff(std::string_view text) {
  std::string out;
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out += "\\&";
  for (const char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

void WriteKeys(std::ostream& out) {
  for (const quillet::KeyPart part : quillet::KeyParts()) {
    out << ".SS \"" << Roff(quillet::KeyPartHeading(part)) << "\"\n";
    for (const quillet::KeyHelpRow& row : quillet::KeyHelpRows()) {
      if (row.part != part) continue;
      out << ".TP\n.B " << Roff(row.keys) << "\n" << Roff(row.action) << ".\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: man_keys TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ofstream out(argv[2]);
  if (!in || !out) {
    std::cerr << "man_keys: cannot read " << argv[1] << " or write " << argv[2] << "\n";
    return 1;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line == kMarker) WriteKeys(out);
    else out << line << "\n";
  }
  return out ? 0 : 1;
}
