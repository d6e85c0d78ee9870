/*
 * Generates repeatable sample records, adds them through the keyed-file driver and times the
 * driver's page reads, ending the process at the first error Check sees. Names come from seeded
 * generators, so a caller replaying FillRecord with the same seed and indexes gets identical
 * values for its own inserts. DataFile ties a record buffer to its file: AddRecords fills it
 * before each add, and MeasureDriverPages puts names in it to position a view. Both expect the
 * file to be open already.
 */
#include "bench/records/bench_records.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"

namespace bench {
namespace {

qor::FileDecl Declaration(const std::string& name) {
  auto decl = quillet::DataFileDeclaration();
  decl.name = name;
  return decl;
}

}  // namespace

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Reads the driver's current error state, so it belongs directly after the call being checked.
void Check(const char* what) {
  if (qor::ERRCODE() != 0) {
    std::fprintf(stderr, "%s failed: %d %s %s\n", what, qor::ERRCODE(), qor::FILEERRORCODE().c_str(),
                 qor::FILEERRORMSG().c_str());
    std::exit(1);
  }
}

std::string RandomName(std::mt19937& random) {
  static const char* syllables[] = {"al",   "ber", "cor", "dan", "el",  "fitz", "gar", "han",
                                    "ing",  "jo",  "kel", "lo",  "mar", "ni",   "or",  "pe",
                                    "quin", "ros", "sta", "ton", "ul",  "van",  "wen", "zi"};
  std::string name;
  // Two to four syllables: a draw of 7 gives 2 + 7 % 3 = 3.
  const int count = 2 + static_cast<int>(random() % 3);
  for (int i = 0; i < count; ++i) name += syllables[random() % 24];
  name[0] = static_cast<char>(qor::UpperChar(static_cast<unsigned char>(name[0])));
  return name;
}

// Only the names use `random`; the other varying fields follow from n. Reordering the two name
// draws changes the records a seed produces.
void FillRecord(quillet::DataRecord& r, std::mt19937& random, int n) {
  qor::StoreFixed(r.LNAME, sizeof r.LNAME, RandomName(random));
  qor::StoreFixed(r.FNAME, sizeof r.FNAME, RandomName(random));
  // House numbers run from 1 to 999: n = 998 gives 999, n = 999 starts again at 1.
  qor::StoreFixed(r.ADD1, sizeof r.ADD1, std::to_string(n % 999 + 1) + " Main Street");
  qor::StoreFixed(r.CITYFROM, sizeof r.CITYFROM, "Springfield");
  qor::StoreFixed(r.STATEFROM, sizeof r.STATEFROM, "IL");
  qor::StoreFixed(r.ZIPFROM, sizeof r.ZIPFROM, std::to_string(60000 + n % 999));
  qor::StoreFixed(r.COUNTRYFROM, sizeof r.COUNTRYFROM, "USA");
  qor::StoreFixed(r.SEX, sizeof r.SEX, n % 2 ? "F" : "M");
  r.LA_DATE.days = 70000 + n % 9000;  // members of the packed record, set in place
  r.ENTERED_DATE.days = 71000 + n % 900;
}

DataFile::DataFile(const std::string& name) : file(Declaration(name), &record) {}

double AddRecords(DataFile& data, int count, unsigned seed) {
  std::mt19937 random(seed);
  qor::FILE_SET_PROPERTY(data.file, qor::prop::Transaction, 0, "1");
  const auto start = Clock::now();
  qor::LOGOUT(10, nullptr);
  Check("LOGOUT");
  for (int i = 0; i < count; ++i) {
    FillRecord(data.record, random, i);
    qor::FILE_ADDf(data.file);
    Check("ADD");
  }
  // The commit falls inside the timed span, as LOGOUT does.
  qor::COMMIT();
  Check("COMMIT");
  return Seconds(start);
}

DriverPages MeasureDriverPages(DataFile& data, bool forward) {
  qor::View view(data.file);
  qor::FILE_OPEN(view);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(DAT:LNAME)");
  qor::FILE_BUFFER(view, kPageRows, 2, 0, 60);
  Check("view");
  // Positions: the first record at or after random names, the same in every run.
  std::mt19937 random(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same positions in every run
  std::vector<std::string> positions;
  // A name past the last record gives an error and is drawn again, so the file must hold records
  // for this to end.
  while (positions.size() < kPageSamples) {
    qor::StoreFixed(data.record.LNAME, sizeof data.record.LNAME, RandomName(random));
    qor::VIEW_SETvl(view, 1);
    qor::FILE_NEXT(view);
    if (qor::ERRCODE() == 0) positions.push_back(qor::FILE_POSITIONf(view));
  }
  std::vector<std::string> pageTexts;
  DriverPages pages;
  auto start = Clock::now();
  for (int repeat = -1; repeat < kPageRepeats; ++repeat) {  // round -1 warms the caches up, untimed
    if (repeat == 0) start = Clock::now();
    for (const std::string& position : positions) {
      qor::FILE_RESETf(view, position);
      for (int i = 0; i < kPageRows; ++i) {
        forward ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
        // A page cut short by the end of the file still counts as one page in the average.
        if (qor::ERRCODE() != 0) break;
        pageTexts.push_back(qor::FILE_POSITIONf(view));
      }
      pageTexts.clear();
    }
  }
  // The divisor is 5 * 200 = 1000 pages, so 0.25 s gives 250 microseconds a page.
  pages.microseconds = Seconds(start) * 1e6 / (kPageRepeats * kPageSamples);
  qor::FILE_CLOSE(view);
  for (const auto& position : positions) {
    std::string bytes;
    // The key is the hex text after the position's last colon; without a colon, rfind's npos + 1
    // wraps to 0 and the whole text is decoded.
    qor::storage::FromHex(position.substr(position.rfind(':') + 1), bytes);
    pages.keys.push_back(bytes);
  }
  return pages;
}

}  // namespace bench
