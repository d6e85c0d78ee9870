// Building a filter text from the example values of a query's items.
#include "query/example_query.h"

#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "query/example_values_window.h"
#include "views/filter_text.h"

namespace quillet {

namespace {

constexpr std::string_view kOperatorCharacters = "><~=";

// A value of blanks only is no value.
bool IsEmptyValue(std::string_view value) { return qor::TrimRight(value).empty(); }

std::string Cut(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

const char* ValueName(QueryValue which) {
  switch (which) {
    case QueryValue::Low: return "lower bound";
    case QueryValue::High: return "upper bound";
    default: return "example";
  }
}

// Answers a reference into the record passed in, so a write through it changes that record and
// needs a PUTqueue to reach the queue.
qor::CStr<kQueryValueLimit + 1>& ValueField(QueryItem& item, QueryValue which) {
  switch (which) {
    case QueryValue::Low: return item.LOWVALUE;
    case QueryValue::High: return item.HIGHVALUE;
    default: return item.EXAMPLE;
  }
}

}  // namespace

const qor::RecordLayout& QueryItemLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<QueryItem>()
                                              .add("EXPRESSION", &QueryItem::EXPRESSION)
                                              .add("KIND", &QueryItem::KIND)
                                              .add("LOWVALUE", &QueryItem::LOWVALUE)
                                              .add("EXAMPLE", &QueryItem::EXAMPLE)
                                              .add("HIGHVALUE", &QueryItem::HIGHVALUE)
                                              .add("LABEL", &QueryItem::LABEL)
                                              .add("TITLE", &QueryItem::TITLE);
  return layout;
}

ExampleQuery::~ExampleQuery() { ExampleQuery::Release(); }

// --- Declaring the fields ----------------------------------------------------------------

int ExampleQuery::DeclareField(std::string_view expression, char kind, std::string_view label, std::string_view title) {
  if (ITEMS == nullptr) ITEMS = qor::NEWqueue(QueryItemLayout(), &item_);
  // item_ is the queue's record buffer: ADDqueue and PUTqueue write it to the queue, GETqueueptr
  // fills it. It is emptied first, or the values of the item handled last would go into the new
  // one.
  item_ = QueryItem{};
  qor::StoreCString(item_.EXPRESSION.bytes, sizeof item_.EXPRESSION.bytes, Cut(expression, kQueryExpressionLimit));
  item_.KIND[0] = kind;
  qor::StoreCString(item_.LABEL.bytes, sizeof item_.LABEL.bytes, label);
  qor::StoreCString(item_.TITLE.bytes, sizeof item_.TITLE.bytes, title);
  qor::ADDqueue(*ITEMS);
  return qor::RECORDSqueue(*ITEMS);
}

// Before the first DeclareField there is no queue; the 0 given then keeps loops over the items
// from touching it.
int ExampleQuery::FieldCount() const { return ITEMS != nullptr ? qor::RECORDSqueue(*ITEMS) : 0; }

QueryItem ExampleQuery::Item(int item) const { return qor::RowOf<QueryItem>(ITEMS, item); }

// For label PER:NAME with lower bound m and example *ann the item reads "NAME >m *ann"; an item
// whose values are all blank adds nothing, not even a comma.
std::string ExampleQuery::Description() const {
  std::string text;
  for (int n = 1; n <= FieldCount(); ++n) {
    const QueryItem item = Item(n);
    std::string values;
    const std::pair<std::string_view, const char*> parts[] = {
        {item.LOWVALUE.view(), ">"}, {item.EXAMPLE.view(), ""}, {item.HIGHVALUE.view(), "<"}};
    for (const auto& [value, mark] : parts) {
      if (IsEmptyValue(value)) continue;
      values += (values.empty() ? "" : " ") + std::string(mark) + std::string(value);
    }
    if (values.empty()) continue;
    std::string_view label = item.LABEL.view();
    if (const auto colon = label.find(':'); colon != std::string_view::npos) label.remove_prefix(colon + 1);
    text += (text.empty() ? "" : ", ") + std::string(label) + " " + values;
  }
  return text;
}

// Items are tried in declaration order, so where two prefixes share a name, as PER:NAME and
// CO:NAME, a bare "name" finds the first declared; the full label tells them apart. A blank name
// gives 0.
int ExampleQuery::FindField(std::string_view name) const {
  const std::string wanted = qor::Upper(qor::Trim(name));
  if (wanted.empty()) return 0;
  for (int n = 1; n <= FieldCount(); ++n) {
    const std::string label = qor::Upper(Item(n).LABEL.view());
    const std::size_t colon = label.find(':');
    if (label == wanted || (colon != std::string::npos && label.substr(colon + 1) == wanted)) return n;
  }
  return 0;
}

// --- Values --------------------------------------------------------------------------

std::string ExampleQuery::SetValue(int item, QueryValue which, std::string_view value) {
  if (item < 1 || item > FieldCount()) return "There is no query field " + std::to_string(item) + ".";
  if (value.size() > kQueryValueLimit) {
    return "The " + std::string(ValueName(which)) + " for " + std::string(Item(item).TITLE.view()) + " is " +
           std::to_string(value.size()) + " characters long; at most " + std::to_string(kQueryValueLimit) +
           " are allowed.";
  }
  // The whole record is read, one value replaced and the record written back, so the item's other
  // two values survive. Both checks come before this, so a refusal changes nothing.
  qor::GETqueueptr(*ITEMS, item);
  auto& field = ValueField(item_, which);
  qor::StoreCString(field.bytes, sizeof field.bytes, value);
  qor::PUTqueue(*ITEMS);
  return {};
}

void ExampleQuery::ClearValues() {
  for (int n = 1; n <= FieldCount(); ++n) {
    // Just the three values are emptied; the record is read first so that the expression, kind and
    // texts are written back as they were and the fields stay declared.
    qor::GETqueueptr(*ITEMS, n);
    item_.LOWVALUE = {};
    item_.EXAMPLE = {};
    item_.HIGHVALUE = {};
    qor::PUTqueue(*ITEMS);
  }
}

void ExampleQuery::Release() { qor::DISPOSEqueue(ITEMS); }

std::uint8_t ExampleQuery::Ask(std::uint8_t) {
  if (FieldCount() == 0) return 0;
  ExampleValuesWindow window(*this);
  return window.Execute() == ResponseCode::Completed ? 1 : 0;
}

// --- Building the filter -------------------------------------------------------------

std::string ExampleQuery::BuildFilterText() {
  text_.clear();
  problem_.clear();
  // Stops at the first item that is refused, since the text is thrown away then anyway.
  for (int n = 1; n <= FieldCount() && problem_.empty(); ++n) {
    qor::GETqueueptr(*ITEMS, n);
    // Taken afresh for each item because "^" may wrap it in UPPER(). The lower bound is done
    // first, so a "^" there holds for the upper bound too: ^a and b on a text field X give
    // (UPPER(X) > 'A') AND (UPPER(X) < 'B'). A "^" on the upper bound alone leaves the lower one
    // as it was.
    expression_ = std::string(item_.EXPRESSION.view());
    const std::string_view low = item_.LOWVALUE.view();
    const std::string_view high = item_.HIGHVALUE.view();
    if (!IsEmptyValue(low)) AppendBound(">", std::string(low));
    if (!IsEmptyValue(high)) AppendBound("<", std::string(high));
    if (!IsEmptyValue(item_.EXAMPLE.view()) && IsEmptyValue(low) && IsEmptyValue(high)) {
      AppendExample(std::string(item_.EXAMPLE.view()));
    }
  }
  if (problem_.empty() && text_.size() > kQueryFilterLimit) {
    Refuse("The query's filter would be " + std::to_string(text_.size()) + " characters long; at most " +
           std::to_string(kQueryFilterLimit) + " are allowed. Give fewer or shorter values.");
  }
  // Half a filter would select other rows than those asked for, so a refusal leaves none at all.
  if (!problem_.empty()) text_.clear();
  return text_;
}

bool ExampleQuery::Refuse(std::string why) {
  if (problem_.empty()) problem_ = std::move(why);
  return false;
}

void ExampleQuery::AppendBound(std::string_view op, std::string value) {
  std::string fullOp(op);
  // The comparison is with the bound as typed, before its "=" is dropped: bound 10 with example 10
  // turns ">" into ">=". When both rules apply the operator reads ">==", which NormalizeOperator
  // reduces to ">=".
  if (item_.EXAMPLE.view() == value) fullOp += '=';
  // The "=" must come before a "^": =^m is an inclusive bound ignoring case, while in ^=m the "="
  // stays part of the text.
  if (!value.empty() && value.front() == '=') {
    fullOp += '=';
    value.erase(0, 1);
  }
  ApplyCaseRule(value);
  AppendCondition(expression_, fullOp, value, IsText());
}

void ExampleQuery::AppendExample(std::string value) {
  // Folded here and not left to AppendCondition, because the text sought by INSTRING sits inside
  // the expression, which that method does not fold.
  if (NamesUpperCase(expression_)) value = qor::SortFold(value);
  std::string op;
  while (!value.empty() && kOperatorCharacters.find(value.front()) != std::string_view::npos) {
    op += value.front();
    value.erase(0, 1);
  }
  if (op.size() > kQueryOperatorLimit) {
    Refuse("The example for " + std::string(item_.TITLE.view()) + " begins with " + std::to_string(op.size()) +
           " operator characters; at most " + std::to_string(kQueryOperatorLimit) + " are allowed.");
    return;
  }
  ApplyCaseRule(value);
  if (!value.empty() && value.front() == '*') {
    // Anywhere in the field; operator characters typed before the "*" are not used. A
    // closing "*" as well (`*ann*`) says the same, as people type it: no name holds a star.
    std::string_view text = std::string_view(value).substr(1);
    // A lone star left over is kept, so ** looks for a star.
    if (text.size() > 1 && text.back() == '*') text.remove_suffix(1);
    AppendCondition("INSTRING(" + QuoteText(text) + "," + expression_ + ",1,1)", "<>", "0", false);
  } else if (!value.empty() && value.back() == '*') {
    // The field begins with the rest: always a text comparison of its first n characters.
    value.pop_back();
    // The length is that of the folded value, which can differ from what was typed: ^ß* becomes SS
    // and is compared with the first 2 characters. With an operator, >m* asks for a first
    // character above m.
    AppendCondition("SUB(" + expression_ + ",1," + std::to_string(value.size()) + ")", op.empty() ? "=" : op, value,
                    true);
  } else {
    // A plain value compares equal; ">" and "<" include the value; "<>" stays.
    if (op.find('<') == std::string::npos || op.find('>') == std::string::npos) op += '=';
    // So m gives "=", >m gives ">=", and <>m keeps "<>" because both signs are present.
    AppendCondition(expression_, op, value, IsText());
  }
}

void ExampleQuery::ApplyCaseRule(std::string& value) {
  if (value.empty() || value.front() != '^') return;
  // The upper-cased expression holds for this item's remaining conditions only; the
  // stored item keeps its own.
  if (!NamesUpperCase(expression_)) expression_ = "UPPER(" + expression_ + ")";
  value = qor::SortFold(std::string_view(value).substr(1));
}

void ExampleQuery::AppendCondition(std::string_view expression, std::string_view op, std::string_view value,
                                   bool quote) {
  if (!text_.empty()) text_ += " AND ";
  // UPPER() folds as the keys that ignore case do (accents off, ß as SS), and so does the
  // value it is compared with: a bound then falls where the list shows it.
  const std::string shown = NamesUpperCase(expression) ? qor::SortFold(value) : std::string(value);
  text_ += '(';
  text_ += expression;
  text_ += ' ';
  text_ += NormalizeOperator(op);
  text_ += ' ';
  text_ += quote ? QuoteText(shown) : shown;
  text_ += ')';
}

// The "=" is put last wherever it was typed, so => gives >= and =<> gives <>=; repeated signs
// count once.
std::string ExampleQuery::NormalizeOperator(std::string_view characters) {
  std::string result;
  for (const char c : characters) {
    if ((c == '<' || c == '>' || c == '~') && result.find(c) == std::string::npos) result += c;
  }
  if (characters.find('=') != std::string_view::npos) result += '=';
  return result;
}

std::string ExampleQuery::QuoteText(std::string_view text) { return QuoteFilterText(text); }

}  // namespace quillet
