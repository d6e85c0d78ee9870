// The record of the browse window's list queue: one row of the list box.
//
// Its fields are numbered like the list's columns (column n shows field n): the first
// nine fields of DataRecord, then the row's mark and the view position of the row's
// record. Field labels are those of the data record's fields, so that each record field
// is bound to the queue field of the same name.
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"
#include "platform/core/record_layout.h"

namespace quillet {

struct BrowseRow {
  char LNAME[20];
  char FNAME[20];
  char ADD1[20];
  char CITYFROM[20];
  char STATEFROM[20];
  char ZIPFROM[20];
  char COUNTRYFROM[20];
  char SEX[1];
  qor::Date LA_DATE;
  std::uint8_t MARK;
  char VIEWPOSITION[1024];
};

// The layout of BrowseRow: "DAT:LNAME" ... "DAT:LA_DATE", "MARK", "VIEWPOSITION". Defined
// here, needing only platform/core, so that tests of the platform's list box can build the
// browse window's own queue without linking the application.
inline const qor::RecordLayout& BrowseRowLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<BrowseRow>()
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
  return layout;
}

}  // namespace quillet
