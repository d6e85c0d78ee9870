/*
 * Declares the record's text fields in a query from a fixed table, in table order. Each is
 * compared through an upper-case expression, for example UPPER(DAT:CITYFROM), with its plain label
 * and title beside it.
 */
#include "app/data_query.h"

namespace quillet {

void DeclareDataQueryFields(ExampleQuery& query) {
  struct Field {
    const char* label;
    const char* title;
  };
  static constexpr Field kFields[] = {
      {"DAT:LNAME", "Last name"}, {"DAT:FNAME", "First name"}, {"DAT:ADD1", "Address"},        {"DAT:CITYFROM", "City"},
      {"DAT:STATEFROM", "State"}, {"DAT:ZIPFROM", "Zip"},      {"DAT:COUNTRYFROM", "Country"}, {"DAT:SEX", "Sex"},
  };
  for (const Field& field : kFields) {
    query.DeclareField("UPPER(" + std::string(field.label) + ")", kQueryTextKind, field.label, field.title);
  }
}

}  // namespace quillet
