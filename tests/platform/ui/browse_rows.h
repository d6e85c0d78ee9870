// A list queue of the browse window's rows (nine shown fields, then two more).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/browse_row.h"
#include "platform/core/queue.h"
#include "platform/core/text.h"

namespace qor::testing {

// The browse window's own row and layout (header-only, so this program need not link the
// application).
using quillet::BrowseRow;
using quillet::BrowseRowLayout;

// A queue over its own buffer with `count` rows "Name1", "Name2", ...
struct BrowseRows {
  BrowseRow buffer{};
  Queue queue{BrowseRowLayout(), &buffer};
  explicit BrowseRows(int count = 0) {
    for (int i = 1; i <= count; ++i) add("Name" + std::to_string(i), "City", 'F', i);
  }
  void add(std::string_view last, std::string_view city, char sex, std::int32_t day) {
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
    ADDqueue(queue);
  }
};

}  // namespace qor::testing
