/*
 * Copies a generated person into the fixed-width data record, field by field, taking each text
 * width from the record's own member.
 */
#include "tools/kvd/person_record.h"

#include "platform/core/text.h"

namespace kvd {

void FillDataRecord(const Person& person, quillet::DataRecord& record) {
  qor::StoreFixed(record.LNAME, sizeof record.LNAME, person.lastName);
  qor::StoreFixed(record.FNAME, sizeof record.FNAME, person.firstName);
  qor::StoreFixed(record.ADD1, sizeof record.ADD1, person.address);
  qor::StoreFixed(record.CITYFROM, sizeof record.CITYFROM, person.city);
  qor::StoreFixed(record.STATEFROM, sizeof record.STATEFROM, person.region);
  qor::StoreFixed(record.ZIPFROM, sizeof record.ZIPFROM, person.postcode);
  qor::StoreFixed(record.COUNTRYFROM, sizeof record.COUNTRYFROM, person.country);
  // sex is a single char without a terminator, so the view needs the explicit length 1.
  qor::StoreFixed(record.SEX, sizeof record.SEX, std::string_view(&person.sex, 1));
  record.LA_DATE.days = person.lastActivity;
  record.ENTERED_DATE.days = person.entered;
}

}  // namespace kvd
