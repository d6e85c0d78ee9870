/*
 * Copies a generated person into a record buffer, addressing the fields by role through
 * DataFieldRef, so that nothing here depends on the record's member names or layout.
 */
#include "tools/kvd/person_record.h"

namespace kvd {

using quillet::DataField;

void FillDataRecord(const Person& person, quillet::DataRecord& record) {
  const auto text = [&record](DataField role, std::string_view value) {
    quillet::DataFieldRef(record, role).assignText(value);
  };
  const auto date = [&record](DataField role, std::int32_t days) {
    quillet::DataFieldRef(record, role).assignInteger(days);
  };
  text(DataField::LastName, person.lastName);
  text(DataField::FirstName, person.firstName);
  text(DataField::Address, person.address);
  text(DataField::City, person.city);
  text(DataField::State, person.region);
  text(DataField::Zip, person.postcode);
  text(DataField::Country, person.country);
  // The sex is a single char with no terminating null, hence the view of length 1 over it.
  text(DataField::Sex, std::string_view(&person.sex, 1));
  date(DataField::LastActivity, person.lastActivity);
  date(DataField::Entered, person.entered);
}

}  // namespace kvd
