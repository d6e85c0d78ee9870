/*
 * Declares the fields marked kQueryable to an ExampleQuery in table order, each as an UPPER(label)
 * expression so that case does not count.
 */
#include "app/data_query.h"

#include <string>

#include "app/data_fields.h"

namespace quillet {

// DeclareDataQueryFields gives every field UPPER and the text kind, so marking a field that is no
// text kQueryable stops the build here.
static_assert(
    [] {
      for (const DataFieldInfo& field : kDataFields) {
        if (field.has(kQueryable) && !field.isText()) return false;
      }
      return true;
    }(),
    "the query compares its fields as texts ignoring case");

void DeclareDataQueryFields(ExampleQuery& query) {
  for (const DataFieldInfo& field : kDataFields) {
    if (!field.has(kQueryable)) continue;
    query.DeclareField("UPPER(" + std::string(field.label) + ")", kQueryTextKind, field.label, field.caption);
  }
}

}  // namespace quillet
