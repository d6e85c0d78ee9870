// man_keys TEMPLATE OUTPUT: writes the manual page TEMPLATE with its line kMarker replaced
// by the table of keys (resources/key_help.h) in roff, part by part, so that the page's
// keys are those the help window shows. Run by the build.
#include <string>
#include <string_view>

#include "packaging/fill_template.h"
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

int main(int argc, char** argv) { return quillet::packaging::FillTemplate(argc, argv, "man_keys", kMarker, WriteKeys); }
