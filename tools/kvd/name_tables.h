// The tables behind the synthetic-data generator: surnames and first names with their
// frequencies, streets, cities with their regions and postcode patterns, and countries.
// Texts are UTF-8 here; the generator converts them to Windows-1252 once. Every text fits
// its record field (20 characters) in Windows-1252.
//
// Frequencies are relative weights. Those of the United States are the census bureau's
// published frequencies (surnames of 2010, per 100,000 people; first names of 1990, per
// 100,000 of each sex), rounded; the other countries' follow the published rankings of
// their most common names, with weights of the same scale.
#pragma once

#include <cstdint>
#include <span>

namespace kvd::tables {

struct Weighted {
  const char* text;
  std::uint32_t weight;
};

// The origin of a person: which surnames and first names they carry.
enum class Origin : std::uint8_t { American, Hispanic, British, Irish, Canadian, Quebecois, German, French, Swedish };

// A city: its name, its region (state, province, county, ...), its postcode pattern ('#'
// a digit, '@' a capital letter, anything else as written), its people (thousands, as a
// weight) and the origin of most of them.
struct City {
  const char* name;
  const char* region;
  const char* postcode;
  std::uint32_t people;
  Origin origin;
};

// How addresses are written: "12 Main St" (number first) or "Hauptstraße 12".
enum class AddressStyle : std::uint8_t { NumberFirst, NumberLast };

struct Country {
  const char* name;
  std::uint32_t weight;  // share of the generated records
  std::span<const City> cities;
  AddressStyle style;
  std::uint32_t highestHouseNumber;
  Origin secondOrigin;  // people of another origin living there
  std::uint32_t secondOriginPercent;
};

std::span<const Weighted> Surnames(Origin origin);
std::span<const Weighted> MaleFirstNames(Origin origin);
std::span<const Weighted> FemaleFirstNames(Origin origin);
// The streets of a city whose people are mostly of `origin` (by its language).
std::span<const Weighted> Streets(Origin origin);
std::span<const Country> Countries();

}  // namespace kvd::tables
