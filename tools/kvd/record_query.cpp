/*
 * Turns the FIELD=VALUE texts of the three query options into one filter text for the view, or one
 * line saying why that cannot be done. BuildQueryFilter lines the texts up as terms, and Store
 * splits, converts and enters each into an example query that gathers them all and then into a
 * second one that holds that term alone. Work stops at the first term refused; the gathered query
 * becomes the result only when every term has passed.
 */
#include "tools/kvd/record_query.h"

#include <cstddef>

#include "app/data_query.h"
#include "platform/core/text.h"
#include "platform/storage/file_decl.h"
#include "query/example_query.h"
#include "tools/kvd/field_help.h"

namespace kvd {

using quillet::ExampleQuery;
using quillet::QueryValue;

const std::string kQueryHelp = Wrapped(
    "--example, --low and --high take FIELD=VALUE and may be given again for other fields; only the records "
    "that match all of them are read. FIELD is " +
    FieldList(quillet::kQueryable, " or ") + ", with or without " + quillet::kDataPrefix +
    ":; case is ignored in the values, and accents as the list orders names (á as a, ß as ss: *alv "
    "finds Álvarez). VALUE is written as in Quillet's \"Example values\" window: smith equal to, smi* "
    "begins with, *ann contains, <>smith not equal, >m from, <m up to; a bound is exclusive unless it starts "
    "with =. An example next to a bound of the same field only makes that bound inclusive when equal.");

namespace {

struct Term {
  const char* option;
  QueryValue which;
  std::string typed;  // FIELD=VALUE as given
};

std::string Named(const Term& term) { return std::string(term.option) + " " + term.typed; }

// The fields of `query` as FIELD names them: their labels without the prefix.
std::vector<std::string> FieldNames(const ExampleQuery& query) {
  std::vector<std::string> names;
  // Items count from 1, which leaves 0 free as FindField's answer for an unknown field.
  for (int n = 1; n <= query.FieldCount(); ++n)
    names.push_back(qor::ColumnNameOf(std::string(query.Item(n).LABEL.view())));
  return names;
}

std::string FieldList(const ExampleQuery& query) {
  std::string list;
  for (const std::string& name : FieldNames(query)) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Stores `term` in `query`; answers why it cannot be.
std::string Store(ExampleQuery& query, const Term& term, std::vector<int>& seen) {
  // Only the first = separates, so a value may itself begin with one: NAME==m splits into field
  // NAME and value =m, an inclusive bound.
  const std::size_t equals = term.typed.find('=');
  if (equals == std::string::npos || equals == 0)
    return "give FIELD=VALUE, for example " + ExampleField(quillet::kQueryable) + "=smi*";
  const std::string field = term.typed.substr(0, equals);
  const int item = query.FindField(field);
  if (item == 0) return "there is no field " + field + "; the fields are " + FieldList(query);
  // One number for each pair of field and kind, so a field may have a low, an example and a high
  // but not two of a kind. With kinds 0 to 2, item 2 covers 6 to 8 and item 3 starts at 9. The
  // item, unlike the typed name, is the same with and without the prefix.
  const int slot = item * 3 + static_cast<int>(term.which);
  for (const int earlier : seen) {
    if (earlier == slot) return field + " is given twice with " + term.option;
  }
  seen.push_back(slot);
  std::size_t replaced = 0;
  const std::string value = qor::Utf8ToCp1252(term.typed.substr(equals + 1), &replaced);
  // With a character replaced, the query would look for another text than the one typed.
  if (replaced != 0) return "the value has characters that the data file cannot hold";
  return query.SetValue(item, term.which, value);
}

}  // namespace

QueryFilter BuildQueryFilter(const QueryOptions& options, const FilterCheck& check) {
  std::vector<Term> terms;
  for (const std::string& typed : options.lows) terms.push_back({"--low", QueryValue::Low, typed});
  for (const std::string& typed : options.examples) terms.push_back({"--example", QueryValue::Example, typed});
  for (const std::string& typed : options.highs) terms.push_back({"--high", QueryValue::High, typed});

  ExampleQuery whole;
  quillet::DeclareDataQueryFields(whole);
  std::vector<int> seen;
  for (const Term& term : terms) {
    if (std::string why = Store(whole, term, seen); !why.empty()) return {{}, Named(term) + ": " + why};
    // The option's own condition, so that a refusal names the option it comes from.
    ExampleQuery alone;
    quillet::DeclareDataQueryFields(alone);
    std::vector<int> none;
    // The answer can be ignored: whole, with the same fields, has just taken this term, and the
    // empty none rules out a duplicate.
    Store(alone, term, none);
    const std::string own = alone.BuildFilterText();
    if (!alone.Problem().empty()) return {{}, Named(term) + ": " + alone.Problem()};
    if (std::string refused = check(own); !refused.empty()) return {{}, Named(term) + ": " + refused};
  }
  // A braced list is evaluated from left to right, so Problem() is read after the text has been
  // built.
  QueryFilter filter{whole.BuildFilterText(), whole.Problem()};
  if (filter.problem.empty() && !filter.text.empty()) filter.problem = check(filter.text);
  if (!filter.problem.empty()) filter.text.clear();
  return filter;
}

std::vector<std::string> QueryFieldNames() {
  ExampleQuery query;
  quillet::DeclareDataQueryFields(query);
  return FieldNames(query);
}

}  // namespace kvd
