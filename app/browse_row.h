// The record of the browse window's list queue: one row of the list box.
//
// Its fields are numbered like the list's columns (column n shows field n): the listed
// fields of the data record (app/data_fields.h), then the row's mark and the view
// position of the row's record. Field labels are those of the data record's fields, so
// that each record field is bound to the queue field of the same name.
#pragma once

#include <cstdint>

#include "app/data_fields.h"
#include "platform/core/field_types.h"
#include "platform/core/record_layout.h"

namespace quillet {

struct BrowseRow {
  QUILLET_LISTED_DATA_FIELDS(QUILLET_DATA_MEMBER)
  std::uint8_t MARK;
  char VIEWPOSITION[1024];
};

// The layout of BrowseRow: the listed fields' labels, "MARK", "VIEWPOSITION". Defined
// here, needing only platform/core, so that tests of the platform's list box can build the
// browse window's own queue without linking the application.
inline const qor::RecordLayout& BrowseRowLayout() {
#define QUILLET_ADD_ROW_FIELD(member, ...) .add(QUILLET_DATA_LABEL(member), &BrowseRow::member)
  static const qor::RecordLayout layout = qor::RecordLayout::Of<BrowseRow>()
                                              QUILLET_LISTED_DATA_FIELDS(QUILLET_ADD_ROW_FIELD)
                                                  .add("MARK", &BrowseRow::MARK)
                                                  .add("VIEWPOSITION", &BrowseRow::VIEWPOSITION);
#undef QUILLET_ADD_ROW_FIELD
  return layout;
}

}  // namespace quillet
