// Eight stations browsing and two writing one file on the test server at once, for a
// minute (QUILLET_LOAD_SECONDS changes it): no station meets an error but the expected
// 43 (held by another) and 89 (changed by another), and no update is lost: a counter
// that the writers add to under holds ends at the number of additions they made.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/storage/transactions.h"
#include "station_process.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

// Unset, zero, negative or non-numeric values all fall back to 60, so the result is at least 1 and
// the rates printed at the end can divide by it.
int LoadSeconds() {
  const char* given = std::getenv("QUILLET_LOAD_SECONDS");
  return given && std::atoi(given) > 0 ? std::atoi(given) : 60;
}

TEST(StationsUnderLoad, EightBrowseTwoWriteNothingIsLost) {
  constexpr int kBrowsers = 8, kWriters = 2, kRecords = 2000;
  Place place(Engine::Postgresql);
  const std::string uri = place.file("shared.kvd");
  {
    PersonFile people(uri);
    CreateAndOpen(people);
    // The file joins the transaction before LOGOUT, so that the whole seeding is committed by the
    // single COMMIT below.
    qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(5);
    // 7919 and 2000 share no factor, so i * 7919 % 2000 gives every number from 0 to 1999 once,
    // out of order: 0, 1919, 1838 and so on.
    for (int i = 0; i < kRecords; ++i)
      ADD_PERSON(people, "Name" + std::to_string(i * 7919 % kRecords), "C", 0, std::to_string(i));
    for (int i = 0; i < 20; ++i) ADD_PERSON(people, "Watched" + std::to_string(i), "W", 0, "w" + std::to_string(i));
    // Must start at 0: the final check compares its AGE with the writers' total alone.
    ADD_PERSON(people, "Counter", "K", 0, "counter");
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  const int seconds = LoadSeconds();
  // Both groups are created before any output is read, so that browsing and writing overlap.
  std::vector<std::unique_ptr<Station>> browsers, writers;
  for (int i = 0; i < kBrowsers; ++i)
    browsers.push_back(std::make_unique<Station>(std::vector<std::string>{"browse", uri, std::to_string(seconds)}));
  for (int i = 0; i < kWriters; ++i)
    writers.push_back(
        std::make_unique<Station>(std::vector<std::string>{"count", uri, "counter", std::to_string(seconds)}));
  // Each wait for a line allows the run plus a minute's slack: 120 seconds by default.
  const auto wait = std::chrono::seconds(seconds + 60);
  long pages = 0, increments = 0, held = 0, changed = 0;
  for (auto& browser : browsers) {
    const std::string first = browser->line(wait);
    ASSERT_EQ(first, "browsing");
    const std::string last = browser->line(wait);
    std::istringstream words(last);
    std::string word;
    long read = -1;
    words >> word >> read;
    ASSERT_EQ(word, "browsed") << last;
    pages += read;
    EXPECT_EQ(browser->wait(), 0);
  }
  for (auto& writer : writers) {
    // A writer reports one line: "counted 500 12 3" adds 500 to increments, 12 to held and 3 to
    // changed.
    const std::string last = writer->line(wait);
    std::istringstream words(last);
    std::string word;
    long added = -1, heldHere = 0, changedHere = 0;
    words >> word >> added >> heldHere >> changedHere;
    ASSERT_EQ(word, "counted") << last;
    increments += added;
    held += heldHere;
    changed += changedHere;
    EXPECT_EQ(writer->wait(), 0);
  }
  // Without this, writers that added nothing would match an untouched counter and the next check
  // would pass.
  EXPECT_GT(increments, 0);
  // If two writers both read 41 and both stored 42, they would report two additions for one step,
  // and the values would differ.
  EXPECT_EQ(place.sql("shared.kvd", "SELECT AGE FROM {records} WHERE CODE = 'counter'"),
            std::to_string(increments) + "\n");
  EXPECT_EQ(place.integrity("shared.kvd"), "ok\n");
  std::cout << "load: " << kBrowsers << " browsing and " << kWriters << " writing stations for " << seconds
            << " s: " << pages << " pages of 10 (" << pages / seconds << "/s), " << increments
            << " increments under holds (" << increments / seconds << "/s), " << held << " times 43, " << changed
            << " times 89\n";
}

}  // namespace
