/*
 * Describes the list row's fields as labels paired with members, building the description on the
 * first call and handing out that same object by reference afterwards.
 */
#include "app/browse_row.h"

namespace quillet {

const qor::RecordLayout& BrowseRowLayout() {
  // The order of these calls numbers the fields: LNAME is 1 and LA_DATE 9. ShownCell reads column
  // n as field n, so MARK and VIEWPOSITION follow the shown columns, as 10 and 11.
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
