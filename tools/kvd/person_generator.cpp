/*
 * Builds one synthetic person per call from weighted tables and a seeded random stream. The
 * constructor loads the tables once, converted to Windows-1252; next() then draws a country, a
 * city in it and an origin, and these decide the names, streets and postcode pattern. All draws
 * come from one stream, so their number and order are part of the result: adding or moving a draw
 * changes the people a seed gives.
 */
#include "tools/kvd/person_generator.h"

#include <algorithm>
#include <vector>

#include "platform/core/text.h"
#include "tools/kvd/date_text.h"
#include "tools/kvd/name_tables.h"
#include "tools/kvd/random.h"
#include "tools/kvd/weighted_picker.h"

namespace kvd {

namespace {

using tables::Origin;

// Sizes the picker arrays, so Swedish has to stay the last origin; one added after it would index
// past their ends.
constexpr int kOriginCount = static_cast<int>(Origin::Swedish) + 1;

// Shares in percent.
constexpr unsigned kFemalePercent = 51;
constexpr unsigned kNoLastActivityPercent = 3;
constexpr unsigned kNoEntryPercent = 1;

const CalendarDate kFirstEntry{1990, 1, 1};
const CalendarDate kLastEntry{2024, 12, 31};
// Lies after kLastEntry, so even a person entered on the last day has a non-empty range for the
// activity date.
const CalendarDate kLastActivity{2025, 6, 30};

// The tables of one country, in Windows-1252, ready to draw from.
struct CountryTables {
  std::string name;
  // Points into the static array behind Countries(), so it stays valid while the vector of these
  // structs grows.
  const tables::Country* source = nullptr;
  WeightedPicker cities;  // by people
  // Parallel to source->cities and to the weights in cities: one index serves them all.
  std::vector<std::string> cityNames, regions;
};

}  // namespace

// Must not change after construction, since the views handed out in a Person point into the
// strings held here.
struct PersonGenerator::Tables {
  WeightedPicker countries;
  std::vector<CountryTables> byCountry;
  WeightedPicker surnames[kOriginCount];
  WeightedPicker maleNames[kOriginCount];
  WeightedPicker femaleNames[kOriginCount];
  WeightedPicker streets[kOriginCount];  // of the cities of each origin

  Tables() {
    for (int origin = 0; origin < kOriginCount; ++origin) {
      surnames[origin] = WeightedPicker(tables::Surnames(static_cast<Origin>(origin)));
      maleNames[origin] = WeightedPicker(tables::MaleFirstNames(static_cast<Origin>(origin)));
      femaleNames[origin] = WeightedPicker(tables::FemaleFirstNames(static_cast<Origin>(origin)));
      streets[origin] = WeightedPicker(tables::Streets(static_cast<Origin>(origin)));
    }
    std::vector<std::uint64_t> countryWeights;
    for (const auto& country : tables::Countries()) {
      CountryTables t;
      t.name = qor::Utf8ToCp1252(country.name);
      t.source = &country;
      std::vector<std::uint64_t> people;
      for (const auto& city : country.cities) {
        people.push_back(city.people);
        t.cityNames.push_back(qor::Utf8ToCp1252(city.name));
        t.regions.push_back(qor::Utf8ToCp1252(city.region));
      }
      t.cities = WeightedPicker(people);
      byCountry.push_back(std::move(t));
      countryWeights.push_back(country.weight);
    }
    countries = WeightedPicker(countryWeights);
  }
};

struct PersonGenerator::State {
  explicit State(std::uint64_t seed) : random(seed) {}
  Random random;
  std::int32_t firstEntry = DayNumberOf(kFirstEntry);
  std::int32_t lastEntry = DayNumberOf(kLastEntry);
  std::int32_t lastActivity = DayNumberOf(kLastActivity);
};

PersonGenerator::PersonGenerator(std::uint64_t seed)
    : tables_(std::make_unique<Tables>()), state_(std::make_unique<State>(seed)) {}

// Defined here because unique_ptr needs the complete Tables and State to delete them.
PersonGenerator::~PersonGenerator() = default;

namespace {

std::string Postcode(std::string_view pattern, Random& random) {
  std::string code(pattern);
  for (char& c : code) {
    if (c == '#') c = static_cast<char>('0' + random.below(10));
    else if (c == '@') c = static_cast<char>('A' + random.below(26));
  }
  return code;
}

// A house number: first how many digits, then the number, so that small numbers are as
// common as in real streets.
std::uint32_t HouseNumber(std::uint32_t highest, Random& random) {
  // A highest of 199 gives three digits, so 1-9, 10-99 and 100-199 each come up a third of the
  // time. highest must be at least 1, or between() would get an empty range.
  std::uint32_t digits = 1;
  for (std::uint32_t limit = 10; limit <= highest; limit *= 10) ++digits;
  std::uint32_t low = 1;
  for (std::uint64_t d = random.below(digits); d > 0; --d) low *= 10;
  const std::uint32_t high = std::min<std::uint32_t>(highest, low == 1 ? 9 : low * 10 - 1);
  return static_cast<std::uint32_t>(random.between(low, high));
}

std::string Address(std::string_view street, std::uint32_t number, tables::AddressStyle style) {
  // A number too long for the field drops digits; a street too long for any number stands alone.
  for (; number > 0; number /= 10) {
    const std::string digits = std::to_string(number);
    std::string address = style == tables::AddressStyle::NumberFirst ? digits + " " + std::string(street)
                                                                     : std::string(street) + " " + digits;
    // For example, "150 chemin des Vignes" has 21 characters, so 150 becomes 15 and the result has
    // exactly 20.
    if (address.size() <= PersonGenerator::kFieldLength) return address;
  }
  return std::string(street);
}

}  // namespace

// Overwrites every field of person, so one object can be reused from call to call.
void PersonGenerator::next(Person& person) {
  Random& random = state_->random;
  Tables& t = *tables_;

  const CountryTables& country = t.byCountry[t.countries.pickIndex(random)];
  const std::size_t cityIndex = country.cities.pickIndex(random);
  const tables::City& city = country.source->cities[cityIndex];
  Origin origin = city.origin;
  // Zero is tested first so that countries without a second origin use up no random number here.
  if (country.source->secondOriginPercent > 0 && random.percent(country.source->secondOriginPercent)) {
    origin = country.source->secondOrigin;
  }
  const auto o = static_cast<std::size_t>(origin);

  person.sex = random.percent(kFemalePercent) ? 'F' : 'M';
  person.lastName = t.surnames[o].pick(random);
  person.firstName = (person.sex == 'F' ? t.femaleNames[o] : t.maleNames[o]).pick(random);

  // The house number is drawn before the street (the order the sequences of the seeds were
  // made in); the street is in the city's language, whatever the person's origin.
  const std::uint32_t number = HouseNumber(country.source->highestHouseNumber, random);
  const std::string_view street = t.streets[static_cast<std::size_t>(city.origin)].pick(random);
  person.address = Address(street, number, country.source->style);
  person.city = country.cityNames[cityIndex];
  person.region = country.regions[cityIndex];
  person.postcode = Postcode(city.postcode, random);
  person.country = country.name;

  const auto entered = static_cast<std::int32_t>(random.between(state_->firstEntry, state_->lastEntry));
  // Drawn from the entry day onwards, so the activity never precedes the entry.
  const auto active = static_cast<std::int32_t>(random.between(entered, state_->lastActivity));
  // Both dates are drawn before either is blanked, so a person without an entry date can still
  // have an activity date.
  person.entered = random.percent(kNoEntryPercent) ? 0 : entered;
  person.lastActivity = random.percent(kNoLastActivityPercent) ? 0 : active;
}

}  // namespace kvd
