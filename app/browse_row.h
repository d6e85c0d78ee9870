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

// The layout of BrowseRow: "DAT:LNAME" ... "DAT:LA_DATE", "MARK", "VIEWPOSITION".
const qor::RecordLayout& BrowseRowLayout();

}  // namespace quillet
