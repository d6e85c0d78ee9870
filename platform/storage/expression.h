// Expressions of the runtime's view orders and filters: parsed once into a tree, then
// evaluated on records.
//
// Syntax: field labels (ignoring case; the view's record fields first, then names bound
// with BIND/BindG), single-quoted texts with doubled quotes ('O''Brien'), numbers,
// comparisons = <> < > <= >= and the negated forms ~= ~< ~> (not equal, not below, not
// above), AND, OR, NOT (also written ~), arithmetic + - * / and text joining &,
// parentheses, and the functions UPPER(t) (the text as a key that ignores case orders it:
// capitals without accents, ß as SS, collation.h's SortFold), LOWER(t), CLIP(t) (without trailing blanks),
// SUB(t, start, length) and INSTRING(sub, t, step, start) (the step number at which sub
// is found searching from start in steps of step characters, 0 when not found).
// An order is a comma-separated list of terms, each optionally led by + or -.
//
// Expressions nest at most kMostExpressionLevels deep (parentheses, function calls, NOT
// and minus signs, and each operator over the one before it in a chain such as A+B+C):
// deeper texts are refused with an error giving the position, so that neither parsing
// nor evaluation can exhaust the stack. Positions, lengths and steps of SUB and INSTRING
// are taken as whole numbers within +-2^61 (a NaN as 0); no text makes them overflow.
//
// Comparison is the runtime's: texts blank-padded, byte by byte in Windows-1252; a text
// compared with a number compares as numbers when the text reads as one, else as texts.
// A condition is true when its value is a non-zero number or a non-blank text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"

namespace qor {

inline constexpr int kMostExpressionLevels = 200;

struct ExprValue {
  bool isText = false;
  std::string text;  // Windows-1252
  double number = 0;
  bool truth() const;
};

struct ExprNode {
  enum class Kind { Text, Number, Field, Bound, Not, Negate, Binary, Call };
  enum class Op { None, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Add, Sub, Mul, Div, Join };
  Kind kind = Kind::Number;
  Op op = Op::None;
  std::string text;   // Text: the literal; Call: the function name (upper case)
  double number = 0;  // Number
  int field = 0;      // Field: 1-based field of the record layout
  FieldRef bound;     // Bound: the bound variable
  std::vector<std::unique_ptr<ExprNode>> children;
  int levels = 1;  // this node and the deepest chain of nodes below it
  // A canonical text of the node (labels upper-cased, no blanks): two nodes with equal
  // canonical texts compute the same value.
  std::string canonical;
};

class Expression {
 public:
  // Parses `text`; labels are looked up in `layout` (may be null) first, then among the
  // bound names. On failure returns null and `error` says what and where
  // ("unknown name 'DAT:X' at character 7").
  static std::unique_ptr<Expression> Parse(std::string_view text, const RecordLayout* layout, std::string& error);

  // The value on the record at `record` (a buffer of the layout's record).
  ExprValue evaluate(void* record) const;
  bool test(void* record) const { return evaluate(record).truth(); }
  const ExprNode& root() const { return *root_; }
  const RecordLayout* layout() const { return layout_; }

 private:
  std::unique_ptr<ExprNode> root_;
  const RecordLayout* layout_ = nullptr;
  friend class ExpressionParser;
};

struct OrderTerm {
  std::unique_ptr<Expression> expression;
  bool ascending = true;
};

// Parses an order text ("UPPER(DAT:LNAME),-DAT:FNAME"); an empty text gives no terms.
// On failure `ok` is false and `error` says what and where.
std::vector<OrderTerm> ParseOrder(std::string_view text, const RecordLayout* layout, std::string& error, bool& ok);

// Compares two values as the runtime does: <0, 0, >0.
int CompareValues(const ExprValue& a, const ExprValue& b);

}  // namespace qor
