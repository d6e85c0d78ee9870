/*
 * Finds in a parsed filter the text conditions that a search can answer, and writes the SQL or
 * index query for them. SearchTermsOf walks the conditions joined by AND at the top, turns those
 * of a known shape into terms and reports whether the terms say all that the filter says.
 * AnsweredByIndex then decides whether a term suits the index, which TrigramPhrase queries, while
 * ExactTermSql states the condition itself in SQL. Nothing here keeps state or runs a statement.
 */
#include "platform/storage/search_index.h"

#include <algorithm>

#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "platform/storage/record_codec.h"

namespace qor::storage {
namespace {

using Kind = ExprNode::Kind;
using Op = ExprNode::Op;

// F or UPPER(F) with F a text field: the field's number, and whether it is folded.
bool TextFieldOf(const RecordLayout& layout, const ExprNode& node, int& field, bool& folded) {
  folded = node.kind == Kind::Call && node.text == "UPPER" && node.children.size() == 1;
  const ExprNode& inner = folded ? *node.children[0] : node;
  if (inner.kind != Kind::Field || !IsSearchableField(layout, inner.field)) return false;
  field = inner.field;
  return true;
}

std::size_t Capacity(const RecordLayout& layout, int n) {
  return TextCapacity(layout.field(n).type, layout.field(n).size);
}

bool IsNumber(const ExprNode& node, double value) { return node.kind == Kind::Number && node.number == value; }

// One condition as a term; false when it is of no such shape.
bool TermOf(const RecordLayout& layout, const ExprNode& node, SearchTerm& term) {
  if (node.kind != Kind::Binary || (node.op != Op::Ne && node.op != Op::Eq)) return false;
  const ExprNode* left = node.children[0].get();
  const ExprNode* right = node.children[1].get();
  std::string literal;
  if (node.op == Op::Ne) {
    // INSTRING('t', F, 1, 1) <> 0, either way round
    if (IsNumber(*left, 0)) std::swap(left, right);
    if (!IsNumber(*right, 0) || left->kind != Kind::Call || left->text != "INSTRING" || left->children.size() != 4)
      return false;
    const auto& args = left->children;
    if (args[0]->kind != Kind::Text || !IsNumber(*args[2], 1) || !IsNumber(*args[3], 1)) return false;
    if (!TextFieldOf(layout, *args[1], term.field, term.folded)) return false;
    term.kind = SearchTerm::Kind::Contains;
    literal = args[0]->text;
    // The text is stored trimmed below, so 'AB ' becomes a search for AB, which also finds ABC:
    // still a necessary condition, but no longer an exact one.
    term.exact = !literal.empty() && TrimRight(literal).size() == literal.size();
  } else {
    if (left->kind == Kind::Text) std::swap(left, right);
    if (right->kind != Kind::Text) return false;
    literal = right->text;
    const std::size_t trimmed = TrimRight(literal).size();
    if (left->kind == Kind::Call && left->text == "SUB" && left->children.size() == 3) {
      // SUB(F, 1, n) = 't'
      const auto& args = left->children;
      if (!IsNumber(*args[1], 1) || args[2]->kind != Kind::Number) return false;
      if (!TextFieldOf(layout, *args[0], term.field, term.folded)) return false;
      term.kind = SearchTerm::Kind::Begins;
      const double n = args[2]->number;
      // SUB(F, 1, 3) = 'ABC' is exact. With n = 5 the condition also restricts the two characters
      // after ABC, which the term "begins with ABC" does not, so records must still be judged by
      // the filter.
      term.exact = trimmed == literal.size() && n == static_cast<double>(literal.size()) &&
                   n <= static_cast<double>(Capacity(layout, term.field));
    } else {
      if (!TextFieldOf(layout, *left, term.field, term.folded)) return false;
      term.kind = SearchTerm::Kind::Equals;
      term.exact = trimmed <= Capacity(layout, term.field);
    }
  }
  term.text = std::string(TrimRight(literal));
  // A literal of blanks alone leaves no text to look for, so it makes no term and Walk clears
  // allExact.
  return !term.text.empty();
}

void Walk(const RecordLayout& layout, const ExprNode& node, std::vector<SearchTerm>& terms, bool& allExact) {
  if (node.kind == Kind::Binary && node.op == Op::And) {
    Walk(layout, *node.children[0], terms, allExact);
    Walk(layout, *node.children[1], terms, allExact);
    return;
  }
  SearchTerm term;
  if (!TermOf(layout, node, term)) {
    // An unrecognised condition, an OR for instance, is left out: A AND (B OR C) still yields the
    // term of A, which narrows the read but cannot replace the filter.
    allExact = false;
    return;
  }
  allExact = allExact && term.exact;
  terms.push_back(std::move(term));
}

}  // namespace

bool IsSearchableField(const RecordLayout& layout, int n) {
  if (n < 1 || n > layout.fieldCount()) return false;
  const FieldType type = layout.field(n).type;
  return type == FieldType::FixedText || type == FieldType::CString || type == FieldType::PString;
}

std::vector<SearchTerm> SearchTermsOf(const RecordLayout& layout, const ExprNode& filter, bool& allExact) {
  std::vector<SearchTerm> terms;
  allExact = true;
  Walk(layout, filter, terms, allExact);
  return terms;
}

bool AnsweredByIndex(const std::vector<int>& searchFields, const SearchTerm& term) {
  return term.text.size() >= kSearchShortest &&
         std::find(searchFields.begin(), searchFields.end(), term.field) != searchFields.end();
}

std::vector<int> NewFileSearchFields(const FileDecl& decl) {
  std::vector<int> fields;
  for (int field : decl.searchFields) {
    if (IsSearchableField(decl.layout, field)) fields.push_back(field);
  }
  return fields;
}

std::string ExactTermSql(const SearchTerm& term, const std::string& value, const char* position,
                         std::string& parameter) {
  parameter = Cp1252ToUtf8(term.text);
  switch (term.kind) {
    case SearchTerm::Kind::Contains: return std::string(position) + "(" + value + ", ?) > 0";
    // The length is that of the Windows-1252 text, one byte a character, because substr counts
    // characters: é is one here but two bytes in the UTF-8 parameter.
    case SearchTerm::Kind::Begins: return "substr(" + value + ", 1, " + std::to_string(term.text.size()) + ") = ?";
    case SearchTerm::Kind::Equals: break;
  }
  return value + " = ?";
}

std::string TrigramPhrase(const std::string& text) {
  std::string phrase = "\"";
  for (char c : Cp1252ToUtf8(SortFold(text))) {
    phrase += c;
    // A quote inside an FTS5 phrase is written twice, or it would end the phrase early: a"b
    // becomes "a""b".
    if (c == '"') phrase += '"';
  }
  return phrase + "\"";
}

// CheckIntegrity recognises search tables by this same prefix, so the two must change together.
std::string SearchTableName(const std::string& column) { return "kvd_search_" + column; }

}  // namespace qor::storage
