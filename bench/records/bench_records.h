// What the keyed-file benchmarks (storage_bench, server_bench) share: plausible records of
// the data file, adding them through the driver, and timing the driver's pages in key
// order, so that each benchmark adds only its bare counterpart.
#pragma once

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "app/data_file.h"
#include "platform/storage/file.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since);

// Ends the program with the driver's error when the last call failed.
void Check(const char* what);

// Plausible names: syllables, so that there are many values and many duplicates.
std::string RandomName(std::mt19937& random);

// Fills the record as the `n`th of a run.
void FillRecord(quillet::DataRecord& record, std::mt19937& random, int n);

// The data file's declaration under the name `name` (a path or a server's URI), with its
// record buffer.
struct DataFile {
  quillet::DataRecord record{};
  qor::File file;
  explicit DataFile(const std::string& name);
};

// Adds `count` records (FillRecord, from `seed`) in one transaction; seconds taken.
double AddRecords(DataFile& data, int count, unsigned seed);

// The pages in key order (BY_LNAME) that MeasureDriverPages read, for the bare query.
struct DriverPages {
  std::vector<std::string> keys;  // the key value (bytes) at each page's first record
  double microseconds = 0;        // the driver's time per page
};

inline constexpr int kPageSamples = 200, kPageRepeats = 5, kPageRows = 20;

// One page of kPageRows in key order, as the browse list reads it (FILE_RESETf of a view,
// then FILE_NEXT or FILE_PREV with each record's position), at kPageSamples positions
// spread over the open file, kPageRepeats times after a round that warms the caches up.
DriverPages MeasureDriverPages(DataFile& data, bool forward);

}  // namespace bench
