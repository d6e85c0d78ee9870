// Eight stations browsing and two writing one file on the test server at once, for a
// minute (QUILLET_LOAD_SECONDS changes it): no station meets an error but the expected
// 43 (held by another) and 89 (changed by another), and no update is lost: a counter
// that the writers add to under holds ends at the number of additions they made.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/storage/transactions.h"
#include "station_process.h"
#include "storage_test_support.h"
#include "tests/support/pg_server.h"

namespace {

using namespace storage_test;

int LoadSeconds() {
  const char* given = std::getenv("QUILLET_LOAD_SECONDS");
  const long seconds = given ? std::strtol(given, nullptr, 10) : 0;
  return seconds > 0 ? static_cast<int>(seconds) : 60;
}

// The processor time the test server has used so far: its main process's and that of the
// processes it started and that have ended (each station's connection is one), from
// /proc; 0 when it cannot be read.
double ServerCpuSeconds() {
  std::ifstream pidFile(qor::testing::SharedPgServer()->folder() + "/data/postmaster.pid");
  long pid = 0;
  if (!(pidFile >> pid)) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // After the command's name, in parentheses: fields 3 on; utime to cstime are 14 to 17.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; n <= 17 && fields >> field; ++n) {
    if (n >= 14) ticks += std::strtod(field.c_str(), nullptr);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The processor time of this process's children that have ended and been waited for.
double StationsCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(StationsUnderLoad, EightBrowseTwoWriteNothingIsLost) {
  constexpr int kBrowsers = 8, kWriters = 2, kRecords = 2000;
  Place place(Engine::Postgresql);
  const std::string uri = place.file("shared.kvd");
  {
    PersonFile people(uri);
    CreateAndOpen(people);
    qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(5);
    for (int i = 0; i < kRecords; ++i)
      ADD_PERSON(people, "Name" + std::to_string(i * 7919 % kRecords), "C", 0, std::to_string(i));
    for (int i = 0; i < 20; ++i) ADD_PERSON(people, "Watched" + std::to_string(i), "W", 0, "w" + std::to_string(i));
    ADD_PERSON(people, "Counter", "K", 0, "counter");
    qor::COMMIT();
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }
  const int seconds = LoadSeconds();
  const double serverBefore = ServerCpuSeconds(), stationsBefore = StationsCpuSeconds();
  std::vector<std::unique_ptr<Station>> browsers, writers;
  for (int i = 0; i < kBrowsers; ++i)
    browsers.push_back(std::make_unique<Station>(std::vector<std::string>{"browse", uri, std::to_string(seconds)}));
  for (int i = 0; i < kWriters; ++i)
    writers.push_back(
        std::make_unique<Station>(std::vector<std::string>{"count", uri, "counter", std::to_string(seconds)}));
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
  // The server's processes of the stations' connections end as the stations do.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double serverCpu = ServerCpuSeconds() - serverBefore, stationsCpu = StationsCpuSeconds() - stationsBefore;
  EXPECT_GT(increments, 0);
  EXPECT_EQ(place.sql("shared.kvd", "SELECT AGE FROM {records} WHERE CODE = 'counter'"),
            std::to_string(increments) + "\n");
  EXPECT_EQ(place.integrity("shared.kvd"), "ok\n");
  std::cout << std::fixed << std::setprecision(1) << "load: " << kBrowsers << " browsing and " << kWriters
            << " writing stations for " << seconds << " s: " << pages << " pages of 10 (" << pages / seconds << "/s), "
            << increments << " increments under holds (" << increments / seconds << "/s), " << held << " times 43, "
            << changed << " times 89; processor time: stations " << stationsCpu << " s (" << stationsCpu / seconds
            << " cores), server " << serverCpu << " s (" << serverCpu / seconds << " cores)\n";
}

}  // namespace
