// write_fields TEMPLATE OUTPUT: writes TEMPLATE with each field marker replaced by the
// data file's fields as the field table (app/data_fields.h) has them, so that kvd's manual
// page names the fields the file has. Run by the build. (The markers sit inside sentences,
// so this is not one of packaging/fill_template.h's writers, which replace a whole line.)
//
//   %RECORD_SENTENCE%   "Records have ten fields: ... (dates)."
//   %QUERY_FIELDS%      the queryable fields, "A, B or C"
//   %SEARCHED_FIELDS%   the fields new files give a search index, "A and B"
//   %SEARCHED_EXAMPLE%  the first of them
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/kvd/field_help.h"

namespace {

std::string Replaced(std::string line, const std::vector<std::pair<std::string, std::string>>& markers) {
  for (const auto& [marker, text] : markers) {
    for (std::size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at + text.size())) {
      line.replace(at, marker.size(), text);
    }
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_fields TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ofstream out(argv[2]);
  if (!in || !out) {
    std::cerr << "write_fields: cannot read " << argv[1] << " or write " << argv[2] << "\n";
    return 1;
  }
  const std::vector<std::pair<std::string, std::string>> markers = {
      {"%RECORD_SENTENCE%", kvd::RecordSentence()},
      {"%QUERY_FIELDS%", kvd::FieldList(quillet::kQueryable, " or ")},
      {"%SEARCHED_FIELDS%", kvd::FieldList(quillet::kSearched, " and ")},
      {"%SEARCHED_EXAMPLE%", kvd::ExampleField(quillet::kSearched)},
  };
  std::string line;
  while (std::getline(in, line)) out << Replaced(line, markers) << "\n";
  return out ? 0 : 1;
}
