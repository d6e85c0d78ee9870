// PersonGenerator: realistic synthetic name-and-address records for sample data files.
// Countries, cities, surnames and first names are drawn with their real frequencies
// (name_tables.h), so common names are common and rare ones (with apostrophes, hyphens
// and accented letters) appear now and then; each person gets a sex matching the first
// name, an address in the country's style, the city's region and a postcode of its
// pattern, and two dates. The same seed always gives the same people, on every machine.
//
// A generator is used by one thread at a time; it is not copyable (it holds its tables).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvd {

// One person. Texts are Windows-1252 and fit the record's 20-character fields; the views
// point into the generator's tables and stay valid as long as the generator lives.
struct Person {
  std::string_view lastName;
  std::string_view firstName;
  std::string address;
  std::string_view city;
  std::string_view region;
  std::string postcode;
  std::string_view country;
  char sex = ' ';                 // 'M' or 'F'
  std::int32_t lastActivity = 0;  // day number of the last activity; 0: none
  std::int32_t entered = 0;       // day number of the entry; 0: none (never after lastActivity)
};

class PersonGenerator {
 public:
  explicit PersonGenerator(std::uint64_t seed);
  ~PersonGenerator();
  PersonGenerator(const PersonGenerator&) = delete;
  PersonGenerator& operator=(const PersonGenerator&) = delete;

  // The next person of the sequence.
  void next(Person& person);

  // The longest text the generator writes in any field, in characters.
  static constexpr std::size_t kFieldLength = 20;

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kvd
