// The main of the build's page writers (man_keys, kvd_completion): PROGRAM TEMPLATE OUTPUT
// copies TEMPLATE to OUTPUT with its line `marker` replaced by what `write` writes.
#pragma once

#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

namespace quillet::packaging {

// Answers the exit code: 0 when OUTPUT is written in full, 2 for a wrong command line, 1
// when a file cannot be read or written or TEMPLATE has no marker line.
inline int FillTemplate(int argc, char** argv, std::string_view program, std::string_view marker,
                        const std::function<void(std::ostream& out)>& write) {
  if (argc != 3) {
    std::cerr << "usage: " << program << " TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ofstream out(argv[2]);
  if (!in || !out) {
    std::cerr << program << ": cannot read " << argv[1] << " or write " << argv[2] << "\n";
    return 1;
  }
  bool written = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line == marker) {
      write(out);
      written = true;
    } else {
      out << line << "\n";
    }
  }
  if (!written) std::cerr << program << ": " << argv[1] << " has no line \"" << marker << "\"\n";
  return out && written ? 0 : 1;
}

}  // namespace quillet::packaging
