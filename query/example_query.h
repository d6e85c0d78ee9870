// ExampleQuery: query by example. The person types example values for some fields; the
// query turns them into one filter expression of the runtime's view-filter syntax, which
// a browse list installs as its named filter "9 - QBE" (browse_query.h).
//
// The query holds one item per queryable field (ITEMS, a queue of QueryItem), in the
// order in which their conditions are joined with " AND ". Each item has a lower bound,
// an example and an upper bound, typed in this syntax:
//
//   bound    leading "="            the bound is inclusive (else strict)
//   example  leading > < ~ =        the comparison operator ("<>" not equal, ">" from,
//                                   "<" up to; a plain value is "=")
//   both     leading "^" (after     compare without regard to case
//            any operator)
//   example  leading "*"            the rest occurs anywhere in the field
//   example  trailing "*"           the field begins with the rest
//
// An example next to a bound is no condition of its own: it only makes a bound that
// equals it inclusive. Text values (KIND "S") become single-quoted literals with their
// quotes doubled, so whatever is typed stays one literal; other values are written as
// typed (a value the runtime cannot read makes it refuse the filter: kViewOpenError). Examples,
// for a text field PER:NAME of kind "S" and a number field N:
//
//   smith          (PER:NAME = 'smith')
//   ^smi*          (SUB(UPPER(PER:NAME),1,3) = 'SMI')
//   *ann           (INSTRING('ann',PER:NAME,1,1) <> 0)
//   <>O'Brien      (PER:NAME <> 'O''Brien')
//   low 10, high =20 on N    (N > 10) AND (N <= 20)
//
// Working limits (query_item.h): a value of at most 999 characters, at most 9 operator
// characters before an example, a filter text of at most 4999. Input beyond them is
// refused with a message saying which value and why; it is never cut into another query.
//
// Lifecycle: constructed empty → DeclareField once per queryable field → values set by
// Ask (the "Example values" window) or SetValue → BuildFilterText as often as needed →
// Release (the browse list's Teardown calls it). Used on one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browse/browse_query.h"
#include "platform/core/queue.h"
#include "query/query_item.h"

namespace quillet {

// Which of an item's three values.
enum class QueryValue : std::uint8_t { Low, Example, High };

class ExampleQuery : public BrowseQuery {
 public:
  ExampleQuery() = default;
  virtual ~ExampleQuery();

  // --- Declaring the queryable fields --------------------------------------------------

  // Appends an item for a field: `expression` as it appears in the filter (a label, or
  // UPPER(label) to compare without regard to case; at most 99 characters), `kind`
  // (kQueryTextKind for a text field), the field's `label` (how a command line names it)
  // and the `title` the window shows (each at most 63 characters; longer ones are the
  // program's own fault and are cut). Creates ITEMS on first use. Answers the item's
  // number (1-based).
  int DeclareField(std::string_view expression, char kind, std::string_view label, std::string_view title);
  // The number of the item whose label is `name`, ignoring case, with or without the
  // label's prefix (NAME or PER:NAME); 0 when none.
  int FindField(std::string_view name) const;
  // The number of items.
  int FieldCount() const;
  // Item `item` (1-based) as stored; an empty item outside 1..FieldCount().
  QueryItem Item(int item) const;

  // --- Values --------------------------------------------------------------------------

  // Stores one value of item `item`. Answers empty text when stored, else why not (the
  // item does not exist, or the value is longer than 999 characters; nothing changes).
  std::string SetValue(int item, QueryValue which, std::string_view value);
  // Empties every value of every item (the next filter is empty).
  void ClearValues();
  // The values as the person typed them, for a status line: each field that has any by
  // its label without the prefix, then its lower bound, example and upper bound as typed
  // ("NAME *ann, CITY >m <p"); empty when no item has a value.
  std::string Description() const;

  // --- The browse list's calls ---------------------------------------------------------

  // Shows the "Example values" window (example_values_window.h) over the thread's target
  // window with the values typed last; OK stores the values typed and answers 1, Cancel
  // or Esc leaves them as they were and answers 0. `mode` is 1 from the browse list and
  // not otherwise used. Answers 0 without items.
  std::uint8_t Ask(std::uint8_t mode) override;
  // The filter expression of the values: for each item in order its lower bound, upper
  // bound and (without bounds) example conditions, joined with " AND "; empty when no
  // item has a value (which removes the "9 - QBE" filter). When the values exceed a
  // working limit the answer is empty too and Problem() says why.
  std::string BuildFilterText() override;
  // Why the last BuildFilterText answered no filter for values it was given; empty when
  // it built the whole filter.
  const std::string& Problem() const { return problem_; }
  // Disposes of ITEMS; a second call does nothing.
  void Release() override;

  // --- The steps of BuildFilterText, on the item being converted -----------------------

  // One condition for a bound: `op` is ">" (lower) or "<" (upper), made inclusive when
  // the item's example equals the value or the value begins with "=" (which is dropped).
  void AppendBound(std::string_view op, std::string value);
  // A leading "^": the item's remaining conditions compare UPPER(expression) (unless the
  // expression is upper-cased already), and the rest of the value is upper-cased.
  void ApplyCaseRule(std::string& value);
  // Appends "(expression op value)" to the text, after " AND " when it is not empty; the
  // value is upper-cased when the expression contains "UPPER(", and quoted when `quote`.
  void AppendCondition(std::string_view expression, std::string_view op, std::string_view value, bool quote);
  // The canonical operator: each of "<", ">" and "~" that occurs, once, in the order of
  // first occurrence, then "=" when any "=" occurs (">==" gives ">=", "<>" stays "<>").
  static std::string NormalizeOperator(std::string_view characters);
  // The text as a single-quoted literal with every single quote doubled.
  static std::string QuoteText(std::string_view text);

  // --- Fields --------------------------------------------------------------------------

  qor::Queue* ITEMS = nullptr;  // QueryItem, one per queryable field; owned

 private:
  // The example's conditions (no bounds given).
  void AppendExample(std::string value);
  bool IsText() const { return item_.KIND[0] == kQueryTextKind; }
  bool Refuse(std::string why);

  QueryItem item_{};        // ITEMS's record buffer: the item being converted
  std::string expression_;  // its expression for its remaining conditions
  std::string text_;        // the filter text being built
  std::string problem_;
};

}  // namespace quillet
