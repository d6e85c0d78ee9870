// QueryItem: one queryable field of an example query (a record of ExampleQuery::ITEMS).
//
// EXPRESSION and KIND say how the field appears in the filter; LOWVALUE, EXAMPLE and
// HIGHVALUE hold what the person typed, in the value syntax of example_query.h; LABEL and
// TITLE name the field to the person (on the command line and in the "Example values"
// window). A record is a plain row of a queue, copied as bytes.
#pragma once

#include <cstddef>

#include "platform/core/field_types.h"
#include "platform/core/record_layout.h"

namespace quillet {

// The working limits of an example query, in characters.
inline constexpr std::size_t kQueryExpressionLimit = 99;  // an item's expression
inline constexpr std::size_t kQueryValueLimit = 999;      // one typed value
inline constexpr std::size_t kQueryOperatorLimit = 9;     // the operator characters before an example
inline constexpr std::size_t kQueryFilterLimit = 4999;    // the whole filter text
inline constexpr std::size_t kQueryNameLimit = 63;        // LABEL and TITLE

// KIND of a text field: its values are written as quoted literals. Any other kind is
// written as typed.
inline constexpr char kQueryTextKind = 'S';

struct QueryItem {
  // The field as it appears in the filter: a label such as PER:NAME, or UPPER(PER:NAME)
  // for a field compared without regard to case.
  qor::CStr<kQueryExpressionLimit + 1> EXPRESSION;
  char KIND[1];                               // kQueryTextKind, or another kind
  qor::CStr<kQueryValueLimit + 1> LOWVALUE;   // lower bound (empty: none)
  qor::CStr<kQueryValueLimit + 1> EXAMPLE;    // the example value (empty: none)
  qor::CStr<kQueryValueLimit + 1> HIGHVALUE;  // upper bound (empty: none)
  qor::CStr<kQueryNameLimit + 1> LABEL;       // the field's label, e.g. PER:NAME
  qor::CStr<kQueryNameLimit + 1> TITLE;       // the name shown to the person, e.g. "Last name"
};

const qor::RecordLayout& QueryItemLayout();

}  // namespace quillet
