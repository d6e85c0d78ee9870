/*
 * Turns expression text into a tree of ExprNode and evaluates that tree against a record, giving a
 * text or a number. ExpressionParser reads the text left to right, with one method for each level
 * of precedence from OR down to a single value, and the methods share a cursor and the first error
 * met. Names are resolved while parsing, so evaluation needs no lookup by name. Evaluate then
 * walks the finished tree recursively and converts between text and number wherever an operator
 * needs the other kind. The parser limits nesting, which also bounds the recursion of that walk.
 */
#include "platform/storage/expression.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/bind.h"
#include "platform/core/collation.h"
#include "platform/core/text.h"

namespace qor {

// A text is true when anything but trailing blanks is left, so the text '0' is true while the
// number 0 is false.
bool ExprValue::truth() const { return isText ? !TrimRight(text).empty() : number != 0; }

namespace {

// The number a text reads as, when all of it (blanks aside) is one.
bool ReadsAsNumber(std::string_view text, double& value) {
  std::string_view t = Trim(text);
  if (t.empty()) return false;
  // strtod needs a terminated string, which a string_view does not promise, hence the copy. The
  // end pointer must reach the end of the copy, so '12 ' passes after trimming but '12x' does not.
  std::string copy(t);
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

std::string NumberText(double value) {
  // The size limit comes before the cast because a double beyond the range of long long, infinity
  // included, must not be cast. Whole numbers below it print without a point or exponent, so 3.0
  // gives '3'; the rest get the shortest text that reads back as the same double.
  if (std::floor(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string AsText(const ExprValue& v) { return v.isText ? v.text : NumberText(v.number); }
// Unlike CompareValues, this accepts a text that only begins with a number: '12 apples' gives 12,
// and 'abc' gives 0 because strtod converts nothing.
double AsNumber(const ExprValue& v) {
  if (!v.isText) return v.number;
  double value = 0;
  if (ReadsAsNumber(v.text, value)) return value;
  return std::strtod(std::string(Trim(v.text)).c_str(), nullptr);
}
ExprValue Text(std::string t) { return {true, std::move(t), 0}; }
ExprValue Number(double n) { return {false, {}, n}; }

}  // namespace

// Returns a negative, zero or positive result for a before, equal to or after b. Two texts are
// compared as text even if both read as numbers; a text meets a number numerically only when the
// whole text reads as one, and otherwise the number is turned into text.
int CompareValues(const ExprValue& a, const ExprValue& b) {
  if (a.isText && b.isText) return CompareBlankPadded(a.text, b.text);
  if (!a.isText && !b.isText) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  const ExprValue& text = a.isText ? a : b;
  const ExprValue& number = a.isText ? b : a;
  double value = 0;
  int result;
  if (ReadsAsNumber(text.text, value)) {
    result = value < number.number ? -1 : value > number.number ? 1 : 0;
  } else {
    result = CompareBlankPadded(text.text, NumberText(number.number));
  }
  // The result so far is that of the text against the number, so it is flipped when the number was
  // the left operand. With 5 and '10' the text side gives 1, and the answer is -1: 5 comes before
  // '10'.
  return a.isText ? result : -result;
}

// Tokens and a recursive-descent parser for the grammar in expression.h.
class ExpressionParser {
 public:
  // The text is held as a view and must stay alive while the parser is in use; error messages
  // quote it too.
  ExpressionParser(std::string_view text, const RecordLayout* layout) : text_(text), layout_(layout) {}

  std::unique_ptr<Expression> whole(std::string& error) {
    auto root = parseOr();
    // parseOr stops quietly at the first thing it cannot use, so leftovers such as the B in 'A B'
    // are caught only here.
    if (root && !atEnd()) fail("unexpected '" + std::string(1, text_[pos_]) + "'");
    return finish(std::move(root), error);
  }

  // Reads terms separated by commas, each with an optional sign for its direction. Blank text is a
  // valid order without terms, which is why ok is needed to tell it from a failure, where the list
  // is empty too.
  std::vector<OrderTerm> order(std::string& error, bool& ok) {
    std::vector<OrderTerm> terms;
    ok = true;
    skipBlanks();
    if (atEnd()) return terms;
    for (;;) {
      skipBlanks();
      bool ascending = true;
      // The first sign belongs to the term and not to its expression: '-A' sorts descending by A,
      // and '--A' sorts descending by the negated A.
      if (peek('+') || peek('-')) ascending = text_[pos_++] == '+';
      auto node = parseOr();
      if (!node) break;
      std::string termError;
      auto expression = finish(std::move(node), termError);
      terms.push_back({std::move(expression), ascending});
      skipBlanks();
      if (atEnd()) return terms;
      if (!peek(',')) {
        fail("expected ',' or the end");
        break;
      }
      // After a comma another term must follow; a trailing comma makes the next parseOr fail with
      // a missing value.
      ++pos_;
    }
    ok = false;
    error = error_;
    terms.clear();
    return terms;
  }

 private:
  using Node = std::unique_ptr<ExprNode>;

  // Hands out an Expression only when there is a root and no error was recorded, and leaves the
  // caller's error untouched on success.
  std::unique_ptr<Expression> finish(Node root, std::string& error) {
    if (!root || !error_.empty()) {
      error = error_.empty() ? "incomplete expression" : error_;
      return nullptr;
    }
    auto expression = std::make_unique<Expression>();
    expression->root_ = std::move(root);
    // The Expression keeps this pointer and uses it at each evaluation to reach fields, so the
    // layout must outlive it.
    expression->layout_ = layout_;
    return expression;
  }

  void fail(const std::string& what) {
    // Only the first error is kept, as it lies nearest the cause. The position reported is the
    // cursor's, counted from 1, so callers that have already read past the culprit set pos_ back
    // before calling.
    if (error_.empty()) {
      error_ = what + " at character " + std::to_string(pos_ + 1) + " of \"" + std::string(text_) + "\"";
    }
  }
  bool atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
  }
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Consumes blanks but not the character itself. After a true result pos_ stands exactly on c,
  // and callers rely on that when they step over it with ++pos_.
  bool peek(char c) {
    skipBlanks();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  // The word must be given in capitals, since only the input is folded. Nothing but blanks is
  // consumed unless the whole word matches.
  bool keyword(const char* word) {
    skipBlanks();
    std::size_t n = std::char_traits<char>::length(word);
    if (pos_ + n > text_.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::toupper(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
    }
    // A keyword must end where a name would end, so 'ORDER' is not read as OR and 'NOTE' stays a
    // name.
    if (pos_ + n < text_.size() && IsNameChar(text_[pos_ + n])) return false;
    pos_ += n;
    return true;
  }
  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }

  static Node Make(ExprNode::Kind kind, ExprNode::Op op = ExprNode::Op::None) {
    auto node = std::make_unique<ExprNode>();
    node->kind = kind;
    node->op = op;
    return node;
  }
  // Makes `child` a child of `node`; false (the error set) when the tree would nest
  // deeper than kMostExpressionLevels.
  bool adopt(ExprNode& node, Node child) {
    // Depth is tracked in the node as well as by Level, because a chain such as 1+2+3 is built by
    // a loop: each operator puts the tree so far one level deeper without any parser recursion.
    node.levels = std::max(node.levels, child->levels + 1);
    node.children.push_back(std::move(child));
    if (node.levels <= kMostExpressionLevels) return true;
    tooDeep();
    return false;
  }
  void tooDeep() { fail("the expression nests more than " + std::to_string(kMostExpressionLevels) + " levels deep"); }
  // Joins two operands and writes the canonical text fully bracketed, so grouping shows: 'a = 1 or
  // b' becomes ((A=1) OR B) when A and B are known names. The text is built first because adopt
  // takes the children away.
  Node Binary(ExprNode::Op op, Node left, Node right, const char* symbol) {
    auto node = Make(ExprNode::Kind::Binary, op);
    node->canonical = "(" + left->canonical + symbol + right->canonical + ")";
    if (!adopt(*node, std::move(left)) || !adopt(*node, std::move(right))) return nullptr;
    return node;
  }
  // Counts one level of the parser's own recursion while it lives (parentheses, calls,
  // NOT and minus signs nest by recursion before their nodes exist).
  class Level {
   public:
    // Being tied to scope, the count drops again on every early return, so failed branches leave
    // nesting_ balanced.
    explicit Level(ExpressionParser& parser) : parser_(parser) { ++parser_.nesting_; }
    ~Level() { --parser_.nesting_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    bool tooDeep() const {
      if (parser_.nesting_ <= kMostExpressionLevels) return false;
      parser_.tooDeep();
      return true;
    }

   private:
    ExpressionParser& parser_;
  };

  // Lowest precedence and the entry point for whole expressions, parentheses and call arguments.
  // Each entry counts a level, so deep brackets are refused before they can exhaust the stack.
  Node parseOr() {
    Level level(*this);
    if (level.tooDeep()) return nullptr;
    Node left = parseAnd();
    while (left && keyword("OR")) {
      Node right = parseAnd();
      if (!right) return nullptr;
      left = Binary(ExprNode::Op::Or, std::move(left), std::move(right), " OR ");
    }
    return left;
  }
  Node parseAnd() {
    Node left = parseNot();
    while (left && keyword("AND")) {
      Node right = parseNot();
      if (!right) return nullptr;
      left = Binary(ExprNode::Op::And, std::move(left), std::move(right), " AND ");
    }
    return left;
  }
  // NOT binds looser than comparison: 'NOT A = B' negates the whole comparison, because the
  // operand comes from parseNot and then parseComparison.
  Node parseNot() {
    bool negate = keyword("NOT");
    // A lone '~' means NOT, but '~=', '~<' and '~>' are comparison symbols and must not lose their
    // first character here.
    if (!negate && peek('~') &&
        !(pos_ + 1 < text_.size() && (text_[pos_ + 1] == '=' || text_[pos_ + 1] == '<' || text_[pos_ + 1] == '>'))) {
      ++pos_;
      negate = true;
    }
    if (negate) {
      Level level(*this);
      if (level.tooDeep()) return nullptr;
      Node inner = parseNot();
      if (!inner) return nullptr;
      auto node = Make(ExprNode::Kind::Not);
      node->canonical = "NOT " + inner->canonical;
      if (!adopt(*node, std::move(inner))) return nullptr;
      return node;
    }
    return parseComparison();
  }
  // Takes at most one comparison. In 'A = B = C' the second '=' is left unread, and the caller
  // reports it as an error.
  Node parseComparison() {
    Node left = parseSum();
    if (!left) return nullptr;
    skipBlanks();
    struct Symbol {
      const char* text;
      ExprNode::Op op;
    };
    // Two-character symbols must stay ahead of the single ones, as the first match wins; otherwise
    // '<=' would be taken as '<' with a stray '='. A negated symbol maps to its opposite: '~<' is
    // greater or equal, '~>' less or equal.
    static const Symbol symbols[] = {{"<>", ExprNode::Op::Ne}, {"~=", ExprNode::Op::Ne}, {"<=", ExprNode::Op::Le},
                                     {">=", ExprNode::Op::Ge}, {"~<", ExprNode::Op::Ge}, {"~>", ExprNode::Op::Le},
                                     {"=", ExprNode::Op::Eq},  {"<", ExprNode::Op::Lt},  {">", ExprNode::Op::Gt}};
    for (const Symbol& symbol : symbols) {
      if (text_.substr(pos_).rfind(symbol.text, 0) == 0) {
        pos_ += std::char_traits<char>::length(symbol.text);
        Node right = parseSum();
        if (!right) return nullptr;
        return Binary(symbol.op, std::move(left), std::move(right), symbol.text);
      }
    }
    return left;
  }
  // Plus, minus and '&' share one precedence and group from the left: 1 & 2 + 3 joins to '12'
  // first and then adds 3, giving 15.
  Node parseSum() {
    Node left = parseProduct();
    while (left) {
      ExprNode::Op op;
      const char* symbol;
      if (peek('+')) op = ExprNode::Op::Add, symbol = "+";
      else if (peek('-')) op = ExprNode::Op::Sub, symbol = "-";
      else if (peek('&')) op = ExprNode::Op::Join, symbol = "&";
      else break;
      ++pos_;
      Node right = parseProduct();
      if (!right) return nullptr;
      left = Binary(op, std::move(left), std::move(right), symbol);
    }
    return left;
  }
  Node parseProduct() {
    Node left = parseUnary();
    while (left) {
      ExprNode::Op op;
      const char* symbol;
      if (peek('*')) op = ExprNode::Op::Mul, symbol = "*";
      else if (peek('/')) op = ExprNode::Op::Div, symbol = "/";
      else break;
      ++pos_;
      Node right = parseUnary();
      if (!right) return nullptr;
      left = Binary(op, std::move(left), std::move(right), symbol);
    }
    return left;
  }
  // Minus binds tighter than '*' and '/', so -A*B negates A before multiplying. Recursion allows
  // repeated signs, each counted as a level.
  Node parseUnary() {
    if (peek('-')) {
      ++pos_;
      Level level(*this);
      if (level.tooDeep()) return nullptr;
      Node inner = parseUnary();
      if (!inner) return nullptr;
      auto node = Make(ExprNode::Kind::Negate);
      node->canonical = "-" + inner->canonical;
      if (!adopt(*node, std::move(inner))) return nullptr;
      return node;
    }
    return parsePrimary();
  }
  Node parsePrimary() {
    skipBlanks();
    if (pos_ >= text_.size()) {
      fail("a value is missing");
      return nullptr;
    }
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      // Brackets get no node of their own; the inner tree is returned as it is.
      Node inner = parseOr();
      if (!inner) return nullptr;
      if (!peek(')')) {
        fail("')' expected");
        return nullptr;
      }
      ++pos_;
      return inner;
    }
    if (c == '\'') return parseText();
    // Digits must be tested before names, since IsNameChar accepts digits as well.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return parseNumber();
    if (IsNameChar(c)) return parseName();
    fail("unexpected '" + std::string(1, c) + "'");
    return nullptr;
  }
  // Reads the raw characters, so blanks inside the quotes are kept. A doubled quote stands for
  // one: 'it''s' yields it's.
  Node parseText() {
    std::string value;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) {
        fail("the quoted text is not closed");
        return nullptr;
      }
      char c = text_[pos_++];
      if (c == '\'') {
        if (pos_ < text_.size() && text_[pos_] == '\'') {
          value += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      value += c;
    }
    auto node = Make(ExprNode::Kind::Text);
    node->canonical = "'" + value + "'";
    node->text = std::move(value);
    return node;
  }
  Node parseNumber() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
    auto node = Make(ExprNode::Kind::Number);
    std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    node->number = std::strtod(digits.c_str(), &end);
    // The loop above takes any run of digits and points, and strtod decides whether it is a
    // number. For 1.2.3 it stops after 1.2, so the run is refused; a single point fails likewise.
    if (end != digits.c_str() + digits.size()) {
      pos_ = start;
      fail("not a number");
      return nullptr;
    }
    // The canonical form comes from the value, not the spelling: 007 becomes 7 and 1.50 becomes
    // 1.5.
    node->canonical = NumberText(node->number);
    return node;
  }
  // Names are looked up in capitals. A name followed by '(' is taken as a call even if a field has
  // that name; otherwise a field of the layout wins over a bound name.
  Node parseName() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    std::string name = Upper(text_.substr(start, pos_ - start));
    if (peek('(')) return parseCall(name, start);
    if (layout_) {
      if (int field = layout_->find(name); field > 0) {
        auto node = Make(ExprNode::Kind::Field);
        node->field = field;
        node->canonical = name;
        return node;
      }
    }
    // Also the only lookup when there is no layout. The node stores the FieldRef, and its value is
    // read at evaluation, not here.
    FieldRef bound = LookupBound(name);
    if (bound.empty()) {
      pos_ = start;
      fail("unknown name '" + std::string(text_.substr(start, name.size())) + "'");
      return nullptr;
    }
    auto node = Make(ExprNode::Kind::Bound);
    node->bound = bound;
    node->canonical = name;
    return node;
  }
  Node parseCall(const std::string& name, std::size_t start) {
    struct Function {
      const char* name;
      std::size_t arguments;
    };
    // CallValue picks the function by this same name and treats whatever it does not recognise as
    // INSTRING, so a new entry here needs its own branch there.
    static const Function functions[] = {{"UPPER", 1}, {"LOWER", 1}, {"CLIP", 1}, {"SUB", 3}, {"INSTRING", 4}};
    const Function* function = nullptr;
    for (const Function& f : functions) {
      if (name == f.name) function = &f;
    }
    if (!function) {
      pos_ = start;
      fail("unknown function '" + name + "'");
      return nullptr;
    }
    // parseName's peek left the cursor on the bracket, past any blanks, so one step is enough.
    ++pos_;  // '('
    auto node = Make(ExprNode::Kind::Call);
    node->text = name;
    node->canonical = name + "(";
    if (!peek(')')) {
      for (;;) {
        Node argument = parseOr();
        if (!argument) return nullptr;
        node->canonical += (node->children.empty() ? "" : ",") + argument->canonical;
        if (!adopt(*node, std::move(argument))) return nullptr;
        if (peek(',')) {
          ++pos_;
          continue;
        }
        break;
      }
    }
    if (!peek(')')) {
      fail("')' expected");
      return nullptr;
    }
    ++pos_;
    // CallValue indexes its arguments without checking, so the count must be enforced here. It
    // also catches empty brackets, which skip the loop above.
    if (node->children.size() != function->arguments) {
      pos_ = start;
      fail(name + " takes " + std::to_string(function->arguments) + " arguments");
      return nullptr;
    }
    node->canonical += ")";
    return node;
  }

  std::string_view text_;
  const RecordLayout* layout_;
  std::size_t pos_ = 0;
  int nesting_ = 0;
  std::string error_;
};

namespace {

// Declared ahead because CallValue evaluates its arguments through Evaluate, which in turn calls
// CallValue.
ExprValue Evaluate(const ExprNode& node, const RecordLayout* layout, void* record);

// Reduces a field to the two kinds an expression knows; whatever is neither text nor real is read
// as an integer and becomes a double.
ExprValue FieldValue(const FieldRef& field) {
  if (field.isText()) return Text(field.text());
  if (field.type() == FieldType::Real) return Number(field.real());
  return Number(static_cast<double>(field.integer()));
}

// A real as a position, length or step: cut toward zero, a NaN as 0, and kept within
// +-2^61, so that a sum of two cannot overflow (reals that large are whole numbers).
long long WholeNumber(double value) {
  constexpr double kMost = 2305843009213693952.0;  // 2^61
  if (std::isnan(value)) return 0;
  return static_cast<long long>(std::clamp(value, -kMost, kMost));
}

// Arguments are all evaluated first, in order, and converted as each function needs, so a number
// can be passed where text is expected.
ExprValue CallValue(const ExprNode& node, const RecordLayout* layout, void* record) {
  std::vector<ExprValue> args;
  for (const auto& child : node.children) args.push_back(Evaluate(*child, layout, record));
  const std::string& name = node.text;
  // One fold for every comparison that ignores case, the keys' own (collation.h), so that
  // a filter's bounds agree with the order a list shows.
  if (name == "UPPER") return Text(SortFold(AsText(args[0])));
  if (name == "LOWER") return Text(Lower(AsText(args[0])));
  if (name == "CLIP") return Text(std::string(TrimRight(AsText(args[0]))));
  if (name == "SUB") {
    const std::string text = AsText(args[0]);
    long long start = WholeNumber(AsNumber(args[1]));
    long long length = WholeNumber(AsNumber(args[2]));
    // A start before the text uses up length on the missing positions: SUB('ABCDE', -1, 4) covers
    // positions -1 to 2, so length becomes 2 and the result is 'AB'.
    if (start < 1) {
      length += start - 1;
      start = 1;
    }
    // This test keeps substr's offset within the text, where it would otherwise throw. A length
    // running past the end is cut by substr itself.
    if (length <= 0 || start > static_cast<long long>(text.size())) return Text({});
    return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
  }
  // INSTRING(sub, text, step, start)
  const std::string sub = AsText(args[0]);
  const std::string text = AsText(args[1]);
  long long step = WholeNumber(AsNumber(args[2]));
  long long start = WholeNumber(AsNumber(args[3]));
  if (step < 1) step = 1;
  if (start < 1) start = 1;
  // Positions and steps are within 2^61 and the loop stops before `at` passes the text,
  // so `at + step` cannot overflow.
  const long long last = static_cast<long long>(text.size()) - static_cast<long long>(sub.size()) + 1;
  for (long long at = start; at <= last; at += step) {
    if (text.compare(static_cast<std::size_t>(at - 1), sub.size(), sub) == 0) {
      // The result is a step number, not a character position: INSTRING('CD', 'ABCD', 2, 1) tries
      // positions 1 and 3, matches at 3 and returns 2.
      const long long found = (at - 1) / step + 1;  // counted in steps from the text's start
      return Number(static_cast<double>(found));
    }
  }
  return Number(0);
}

// Truth values come back as the numbers 1 and 0, so comparisons can be used in arithmetic.
ExprValue Evaluate(const ExprNode& node, const RecordLayout* layout, void* record) {
  using Op = ExprNode::Op;
  switch (node.kind) {
    case ExprNode::Kind::Text: return Text(node.text);
    case ExprNode::Kind::Number: return Number(node.number);
    // Field nodes are made only when the parser had a layout, so the pointer is not null here; the
    // record is read by this kind of node alone.
    case ExprNode::Kind::Field: return FieldValue(layout->ref(record, node.field));
    case ExprNode::Kind::Bound: return FieldValue(node.bound);
    case ExprNode::Kind::Not: return Number(Evaluate(*node.children[0], layout, record).truth() ? 0 : 1);
    case ExprNode::Kind::Negate: return Number(-AsNumber(Evaluate(*node.children[0], layout, record)));
    case ExprNode::Kind::Call: return CallValue(node, layout, record);
    case ExprNode::Kind::Binary: break;
  }
  // AND and OR are handled before the operands below are evaluated, so the right side is skipped
  // when the left one already decides the result.
  if (node.op == Op::And) {
    return Number(Evaluate(*node.children[0], layout, record).truth() &&
                  Evaluate(*node.children[1], layout, record).truth());
  }
  if (node.op == Op::Or) {
    return Number(Evaluate(*node.children[0], layout, record).truth() ||
                  Evaluate(*node.children[1], layout, record).truth());
  }
  const ExprValue left = Evaluate(*node.children[0], layout, record);
  const ExprValue right = Evaluate(*node.children[1], layout, record);
  switch (node.op) {
    case Op::Eq: return Number(CompareValues(left, right) == 0);
    case Op::Ne: return Number(CompareValues(left, right) != 0);
    case Op::Lt: return Number(CompareValues(left, right) < 0);
    case Op::Gt: return Number(CompareValues(left, right) > 0);
    case Op::Le: return Number(CompareValues(left, right) <= 0);
    case Op::Ge: return Number(CompareValues(left, right) >= 0);
    case Op::Add: return Number(AsNumber(left) + AsNumber(right));
    case Op::Sub: return Number(AsNumber(left) - AsNumber(right));
    case Op::Mul: return Number(AsNumber(left) * AsNumber(right));
    case Op::Div: {
      const double divisor = AsNumber(right);
      // Division by zero yields 0 instead of infinity or NaN.
      return Number(divisor == 0 ? 0 : AsNumber(left) / divisor);
    }
    case Op::Join: return Text(AsText(left) + AsText(right));
    default: return Number(0);
  }
}

}  // namespace

// Returns null with error set when the text is not one complete expression. A null layout is
// allowed; names are then looked up among the bound ones only.
std::unique_ptr<Expression> Expression::Parse(std::string_view text, const RecordLayout* layout, std::string& error) {
  ExpressionParser parser(text, layout);
  return parser.whole(error);
}

// The record must match the layout given to Parse, since fields are located through it.
ExprValue Expression::evaluate(void* record) const { return Evaluate(*root_, layout_, record); }

std::vector<OrderTerm> ParseOrder(std::string_view text, const RecordLayout* layout, std::string& error, bool& ok) {
  ExpressionParser parser(text, layout);
  return parser.order(error, ok);
}

}  // namespace qor
