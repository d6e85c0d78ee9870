/*
 * Checks the generator of made-up people from three sides: a seed must reproduce its sequence, the
 * name and place tables must hold only texts that fit, and a large sample must look like real
 * data. The sequence tests turn a person into one line of text through Describe, so that whole
 * people compare as strings. The table test reads the tables directly and needs no generator. The
 * sample tests share one set of people, built before the first of them runs and only read
 * afterwards.
 */
#include "tools/kvd/person_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/core/text.h"
#include "tools/kvd/date_text.h"
#include "tools/kvd/name_tables.h"

namespace kvd {
namespace {

// Joins the ten fields with '|', so a difference in one field makes the line differ and a failed
// check shows the whole person. The two dates come last as plain day numbers, last activity before
// entry.
std::string Describe(const Person& p) {
  return std::string(p.lastName) + "|" + std::string(p.firstName) + "|" + p.address + "|" + std::string(p.city) + "|" +
         std::string(p.region) + "|" + p.postcode + "|" + std::string(p.country) + "|" + p.sex + "|" +
         std::to_string(p.lastActivity) + "|" + std::to_string(p.entered);
}

// Starts a new generator on each call, so the result depends on the seed and the count alone. One
// Person is filled again and again; it is turned into text before the next call overwrites it.
std::vector<std::string> Sequence(std::uint64_t seed, int count) {
  PersonGenerator generator(seed);
  Person person;
  std::vector<std::string> people;
  for (int i = 0; i < count; ++i) {
    generator.next(person);
    people.push_back(Describe(person));
  }
  return people;
}

TEST(PersonGenerator, TheSameSeedGivesTheSamePeople) {
  EXPECT_EQ(Sequence(42, 500), Sequence(42, 500));
  // Without this check a generator that ignored its seed would pass.
  EXPECT_NE(Sequence(42, 500), Sequence(43, 500));
}

// The sequence of a seed must not change by accident (another compiler or standard
// library, a table edited in passing): sample files made before must be made again the
// same. A change on purpose updates these people.
TEST(PersonGenerator, TheSequenceOfASeedIsStable) {
  // The texts are Windows-1252 bytes, not UTF-8: \xE1 is the single byte of á in Vázquez.
  EXPECT_EQ(Sequence(1, 3), (std::vector<std::string>{
                                "Campbell|Raymond|1 Park Ave|Ottawa|ON|K8O 9Y9|Canada|M|80234|77588",
                                "V\xE1zquez|Adriana|46 Cedar St|New York|NY|10038|United States|F|81940|78637",
                                "Wilson|Kathy|52 Oak St|Philadelphia|PA|19104|United States|F|78654|77159",
                            }));
}

TEST(PersonGenerator, EveryTableTextFitsItsFieldInWindows1252) {
  std::vector<std::span<const tables::Weighted>> weighted;
  // Walks the origins by number from 0 to Swedish. This relies on the enumerators being
  // consecutive with Swedish as the last; an origin added after it would go unchecked.
  for (int o = 0; o <= static_cast<int>(tables::Origin::Swedish); ++o) {
    const auto origin = static_cast<tables::Origin>(o);
    weighted.push_back(tables::Surnames(origin));
    weighted.push_back(tables::MaleFirstNames(origin));
    weighted.push_back(tables::FemaleFirstNames(origin));
    weighted.push_back(tables::Streets(origin));
  }
  // The length is measured after the conversion, because an accented letter takes two bytes in
  // UTF-8 but one in Windows-1252. A character without a Windows-1252 form shows up in `replaced`.
  auto fits = [](const char* utf8) {
    std::size_t replaced = 0;
    const std::string single = qor::Utf8ToCp1252(utf8, &replaced);
    EXPECT_EQ(replaced, 0u) << utf8;
    EXPECT_LE(single.size(), PersonGenerator::kFieldLength) << utf8;
    EXPECT_FALSE(single.empty());
  };
  for (auto table : weighted) {
    ASSERT_FALSE(table.empty());
    for (const auto& entry : table) {
      fits(entry.text);
      EXPECT_GT(entry.weight, 0u) << entry.text;
    }
  }
  for (const auto& country : tables::Countries()) {
    fits(country.name);
    for (const auto& city : country.cities) {
      fits(city.name);
      fits(city.region);
      fits(city.postcode);
    }
  }
}

// Holds 20,000 people made from one fixed seed, so the shares measured below come out the same on
// each run and the tolerances cannot fail by chance.
class GeneratedPeople : public ::testing::Test {
 protected:
  static constexpr int kCount = 20000;
  // The people's texts point into the generator's tables: it lives as long as they do.
  static void SetUpTestSuite() {
    generator_ = new PersonGenerator(7);
    people_ = new std::vector<Person>(kCount);
    for (auto& person : *people_) generator_->next(person);
  }
  static void TearDownTestSuite() {
    delete people_;
    delete generator_;
    people_ = nullptr;
    generator_ = nullptr;
  }
  static const std::vector<Person>& people() { return *people_; }

 private:
  static PersonGenerator* generator_;
  static std::vector<Person>* people_;
};
PersonGenerator* GeneratedPeople::generator_ = nullptr;
std::vector<Person>* GeneratedPeople::people_ = nullptr;

TEST_F(GeneratedPeople, EveryFieldIsFilledAndFits) {
  // The limits are turned into day numbers, the unit in which the people's dates are kept.
  const std::int32_t first = DayNumberOf({1990, 1, 1}), last = DayNumberOf({2025, 6, 30});
  for (const Person& p : people()) {
    // The list needs a single element type, so the fields that are std::string are wrapped as
    // views beside those that are views already.
    for (std::string_view text : {p.lastName, p.firstName, std::string_view(p.address), p.city, p.region,
                                  std::string_view(p.postcode), p.country}) {
      EXPECT_FALSE(text.empty()) << Describe(p);
      EXPECT_LE(text.size(), PersonGenerator::kFieldLength) << Describe(p);
    }
    EXPECT_TRUE(p.sex == 'M' || p.sex == 'F');
    EXPECT_EQ(p.postcode.find_first_of("#@"), std::string::npos) << p.postcode;
    // A date of 0 means that there is none, so it is left out of the range checks. When both dates
    // are present, the order check below also bounds each one on its other side.
    if (p.entered != 0) {
      EXPECT_GE(p.entered, first);
    }
    if (p.lastActivity != 0) {
      EXPECT_LE(p.lastActivity, last);
    }
    if (p.entered != 0 && p.lastActivity != 0) {
      EXPECT_LE(p.entered, p.lastActivity) << Describe(p);
    }
  }
}

TEST_F(GeneratedPeople, FollowRealFrequencies) {
  std::map<std::string, int> surnames, countries;
  int women = 0, noDate = 0;
  for (const Person& p : people()) {
    ++surnames[std::string(p.lastName)];
    ++countries[std::string(p.country)];
    women += p.sex == 'F';
    noDate += p.lastActivity == 0;
  }
  // The United States are 70 % of the people; Smith is their most common name (0.83 % of
  // Americans not counted as Hispanic) and the most common of all.
  EXPECT_NEAR(countries["United States"] / double(kCount), 0.70, 0.02);
  // The map is sorted by name, so the commonest surname is found by comparing the counts.
  const auto commonest = std::max_element(surnames.begin(), surnames.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(commonest->first, "Smith");
  // A name that was never drawn counts as 0 here, so the rare name may be missing from the sample
  // altogether.
  EXPECT_GT(surnames["Johnson"], surnames["Featherstonehaugh"] * 10);
  EXPECT_NEAR(women / double(kCount), 0.51, 0.02);
  // Of 20,000 people, between 400 and 800 may lack a last activity.
  EXPECT_NEAR(noDate / double(kCount), 0.03, 0.01);
  // Many different people, not a few repeated ones.
  EXPECT_GT(surnames.size(), 300u);
}

TEST_F(GeneratedPeople, IncludeApostrophesHyphensAndAccentedLetters) {
  int apostrophes = 0, hyphens = 0, accented = 0;
  for (const Person& p : people()) {
    const std::string names = std::string(p.lastName) + " " + std::string(p.firstName);
    apostrophes += names.find('\'') != std::string::npos;
    hyphens += names.find('-') != std::string::npos;
    // From 0xC0 upwards Windows-1252 holds the accented letters. The cast matters where char is
    // signed: á (0xE1) would be -31 there and would never count.
    accented += std::any_of(names.begin(), names.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; });
  }
  EXPECT_GT(apostrophes, 20);
  EXPECT_GT(hyphens, 20);
  EXPECT_GT(accented, 500);
}

}  // namespace
}  // namespace kvd
