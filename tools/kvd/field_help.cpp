/*
 * Builds the help's wording about record fields from kDataFields. FieldList() and ExampleField()
 * pick fields by flag, while RecordSentence() walks the whole table and describes runs of like
 * fields. The lists are joined by InWords(), and Wrapped() breaks finished text into lines.
 */
#include "tools/kvd/field_help.h"

#include <vector>

namespace kvd {

using quillet::DataFieldInfo;
using quillet::kDataFields;

namespace {

bool Has(const DataFieldInfo& field, unsigned flag) { return flag == 0 || (field.flags & flag) != 0; }

// "A, B and C" of `words`.
std::string InWords(const std::vector<std::string>& words, const char* lastJoin) {
  std::string list;
  for (std::size_t n = 0; n < words.size(); ++n) {
    // `lastJoin` goes before the last word only: three words with " or " give "A, B or C", two
    // give "A or B", and one stands alone.
    if (n > 0) list += n + 1 == words.size() ? lastJoin : ", ";
    list += words[n];
  }
  return list;
}

// A count as a word, as the help writes small numbers.
std::string CountWord(std::size_t count) {
  static const char* const kWords[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                       "seven", "eight", "nine", "ten",   "eleven", "twelve"};
  // The table covers 0 to 12, so 12 gives "twelve" and 13 gives "13".
  return count < std::size(kWords) ? kWords[count] : std::to_string(count);
}

// What the fields of a run of one type and size hold: "(texts of 20 characters)",
// "(1 character)", "(dates)".
std::string Holds(const DataFieldInfo& field, std::size_t fields) {
  if (!field.isText()) return fields > 1 ? "(dates)" : "(a date)";
  const std::string characters = std::to_string(field.size) + (field.size == 1 ? " character" : " characters");
  return "(" + (fields > 1 ? "texts of " + characters : characters) + ")";
}

}  // namespace

std::string FieldList(unsigned flag, const char* lastJoin) {
  std::vector<std::string> members;
  for (const DataFieldInfo& field : kDataFields) {
    if (Has(field, flag)) members.emplace_back(field.member);
  }
  return InWords(members, lastJoin);
}

std::string ExampleField(unsigned flag) {
  for (const DataFieldInfo& field : kDataFields) {
    if (Has(field, flag)) return field.member;
  }
  return {};
}

std::string RecordSentence() {
  // Each run of fields of one type and size is followed by what they hold.
  std::vector<std::string> words;
  std::size_t runStart = 0;
  const std::size_t count = std::size(kDataFields);
  for (std::size_t n = 0; n < count; ++n) {
    words.emplace_back(kDataFields[n].member);
    // The end test comes first, as it keeps the comparisons from reading past the table.
    const bool runEnds = n + 1 == count || kDataFields[n + 1].type != kDataFields[n].type ||
                         kDataFields[n + 1].size != kDataFields[n].size;
    if (!runEnds) continue;
    // With runStart 1 and n 2 the run has 2 fields, and its description follows the last one's
    // name.
    words.back() += " " + Holds(kDataFields[n], n + 1 - runStart);
    runStart = n + 1;
  }
  return "Records have " + CountWord(count) + " fields: " + InWords(words, " and ") + ".";
}

std::string Wrapped(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t lineStart = 0;  // in `wrapped`
  std::size_t lastBlank = std::string::npos;
  for (const char c : text) {
    wrapped += c;
    if (c == '\n') {
      lineStart = wrapped.size();
      lastBlank = std::string::npos;
      continue;
    }
    if (c == ' ') lastBlank = wrapped.size() - 1;
    // A blank just past the width can itself become the break: "ab cd ef" at width 5 gives "ab cd"
    // and "ef". A word longer than the width stays whole, and the line breaks at the next blank.
    // Lengths are counted in bytes.
    if (wrapped.size() - lineStart > width && lastBlank != std::string::npos) {
      wrapped[lastBlank] = '\n';
      lineStart = lastBlank + 1;
      lastBlank = std::string::npos;
    }
  }
  return wrapped;
}

}  // namespace kvd
