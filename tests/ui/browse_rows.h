// A list queue shaped like the browse window's (nine shown fields, then two more).
#pragma once

#include <cstring>
#include <string_view>

#include "platform/core/queue.h"
#include "platform/core/text.h"

namespace qor::testing {

// Texts are fixed-width with no room kept for a terminator, so read them with sizeof, not as C
// strings.
struct BrowseRow {
  char LNAME[20];
  char FNAME[20];
  char ADD1[20];
  char CITYFROM[20];
  char STATEFROM[20];
  char ZIPFROM[20];
  char COUNTRYFROM[20];
  char SEX[1];
  Date LA_DATE;
  std::uint8_t MARK;
  char VIEWPOSITION[1024];
};

// Labels follow the struct's member order, so the nine shown fields come first; a member added to
// BrowseRow needs its own add here to be part of the layout.
inline RecordLayout BrowseRowLayout() {
  return RecordLayout::Of<BrowseRow>()
      .add("DAT:LNAME", &BrowseRow::LNAME)
      .add("DAT:FNAME", &BrowseRow::FNAME)
      .add("DAT:ADD1", &BrowseRow::ADD1)
      .add("DAT:CITYFROM", &BrowseRow::CITYFROM)
      .add("DAT:STATEFROM", &BrowseRow::STATEFROM)
      .add("DAT:ZIPFROM", &BrowseRow::ZIPFROM)
      .add("DAT:COUNTRYFROM", &BrowseRow::COUNTRYFROM)
      .add("DAT:SEX", &BrowseRow::SEX)
      .add("DAT:LA_DATE", &BrowseRow::LA_DATE)
      .add("MARK", &BrowseRow::MARK)
      .add("VIEWPOSITION", &BrowseRow::VIEWPOSITION);
}

// A queue over its own buffer with `count` rows "Name1", "Name2", ...
struct BrowseRows {
  // Declared before queue, whose constructor gets its address.
  BrowseRow buffer{};
  Queue queue{BrowseRowLayout(), &buffer};
  explicit BrowseRows(int count = 0) {
    // Row 3 is Name3 on day 3; a count of 0 leaves the queue empty.
    for (int i = 1; i <= count; ++i) add("Name" + std::to_string(i), "City", 'F', i);
  }
  void add(std::string_view last, std::string_view city, char sex, std::int32_t day) {
    // Clears what the previous row left, and gives MARK and VIEWPOSITION their zero values.
    buffer = BrowseRow{};
    StoreFixed(buffer.LNAME, sizeof buffer.LNAME, last);
    StoreFixed(buffer.FNAME, sizeof buffer.FNAME, "");
    StoreFixed(buffer.ADD1, sizeof buffer.ADD1, "");
    StoreFixed(buffer.CITYFROM, sizeof buffer.CITYFROM, city);
    StoreFixed(buffer.STATEFROM, sizeof buffer.STATEFROM, "");
    StoreFixed(buffer.ZIPFROM, sizeof buffer.ZIPFROM, "");
    StoreFixed(buffer.COUNTRYFROM, sizeof buffer.COUNTRYFROM, "");
    buffer.SEX[0] = sex;
    buffer.LA_DATE.days = day;
    // Comes last, since the queue takes the row from buffer.
    ADDqueue(queue);
  }
};

}  // namespace qor::testing
