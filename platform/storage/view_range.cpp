#include "platform/storage/view_range.h"

#include <algorithm>
#include <cmath>

#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "platform/storage/key_codec.h"

namespace qor::storage {
namespace {

using Op = ExprNode::Op;

Op Mirror(Op op) {  // a op b  <=>  b Mirror(op) a
  switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
  }
}

bool IsComparison(Op op) { return op == Op::Eq || op == Op::Lt || op == Op::Gt || op == Op::Le || op == Op::Ge; }

struct Component {
  const KeyShape* shape;
  const KeyPart* part;
  std::string term;       // the component's order term, e.g. UPPER(DAT:LNAME)
  std::string plainTerm;  // for an upper-cased term, the field's own label (DAT:LNAME); else empty
};

// The literal `node` stands for: a text or a number, or UPPER of one, folded (a view
// manager writes the limits of a key that ignores case as UPPER('Smith')). False for
// anything else.
bool LiteralOf(const ExprNode& node, ExprNode& literal) {
  if (node.kind == ExprNode::Kind::Text || node.kind == ExprNode::Kind::Number) {
    literal.kind = node.kind;
    literal.text = node.text;
    literal.number = node.number;
    return true;
  }
  if (node.kind != ExprNode::Kind::Call || node.text != "UPPER" || node.children.size() != 1) return false;
  if (!LiteralOf(*node.children[0], literal) || literal.kind != ExprNode::Kind::Text) return false;
  literal.text = SortFold(literal.text);
  return true;
}

bool IsLiteral(const ExprNode& node) {
  ExprNode ignored;
  return LiteralOf(node, ignored);
}

// The same literal folded: what a condition on the field itself implies for the key
// that ignores case (a record equal to 'Müller' has the key value of 'MULLER').
ExprNode UpperOf(const ExprNode& literal) {
  ExprNode upper;
  upper.kind = literal.kind;
  upper.text = SortFold(literal.text);
  upper.number = literal.number;
  return upper;
}

// The literal's encoding as the component's key bytes; false when it has none.
bool EncodeLiteral(const Component& c, const ExprNode& literal, std::string& out) {
  out.clear();
  if (c.part->text) {
    if (literal.kind != ExprNode::Kind::Text) return false;
    std::string_view text = TrimRight(literal.text);
    // A key that ignores case holds the folded text (UPPER() folds alike, collation.h),
    // cut to the field's width: a literal that folds wider has no key bytes of its own.
    if (text.size() > c.part->width || (c.shape->noCase && SortFold(text).size() > c.part->width)) return false;
    AppendText(out, text, c.part->width, c.shape->noCase, c.part->ascending);
    return true;
  }
  if (literal.kind != ExprNode::Kind::Number) return false;
  if (c.part->type == FieldType::Real) {
    AppendReal(out, literal.number, c.part->ascending);
    return true;
  }
  if (std::floor(literal.number) != literal.number || std::fabs(literal.number) > 9e15) return false;
  AppendInteger(out, static_cast<std::int64_t>(literal.number), c.part->ascending);
  return true;
}

// Narrows the range by "component op literal" (value order), with `encoded` the literal's key bytes.
void Apply(Range& range, const Component& c, Op op, const std::string& encoded) {
  if (c.part->text && c.shape->noCase) {
    // The key holds the folded text cut to the field's width, which a longer fold (ß as
    // SS) passes: records beyond a bound may share its key bytes, so bounds include them.
    if (op == Op::Gt) op = Op::Ge;
    if (op == Op::Lt) op = Op::Le;
  }
  if (!c.part->ascending) op = Mirror(op);  // complemented bytes: value order reversed
  const std::string ceiling = PrefixCeiling(encoded, FullWidth(*c.shape));
  switch (op) {
    case Op::Eq:
      NarrowRange(range, true, encoded, true);
      NarrowRange(range, false, ceiling, true);
      break;
    case Op::Ge: NarrowRange(range, true, encoded, true); break;
    case Op::Gt: NarrowRange(range, true, ceiling, false); break;
    case Op::Le: NarrowRange(range, false, ceiling, true); break;
    case Op::Lt: NarrowRange(range, false, encoded, false); break;
    default: break;
  }
}

// SUB(term, 1, n) = 'text': the key values beginning with the text's first n characters.
// SUB(field, 1, n) = 'text' on the field of a folded term implies the same of the folded
// text.
bool ApplyPrefix(Range& range, const Component& c, const ExprNode& call, const ExprNode& literal) {
  if (!c.part->text || call.kind != ExprNode::Kind::Call || call.text != "SUB" ||
      literal.kind != ExprNode::Kind::Text) {
    return false;
  }
  const std::string& of = call.children[0]->canonical;
  const bool onPlainField = !c.plainTerm.empty() && of == c.plainTerm;
  if ((of != c.term && !onPlainField) || call.children[1]->kind != ExprNode::Kind::Number ||
      call.children[1]->number != 1 || call.children[2]->kind != ExprNode::Kind::Number) {
    return false;
  }
  const double n = call.children[2]->number;
  // On the field itself the n characters are the field's own; folded below as the key's.
  std::string_view text = TrimRight(literal.text);
  if (n < 1 || n > c.part->width || std::floor(n) != n || text.size() > n) return false;
  // Under a key that ignores case the n characters are folded, and may grow (ß as SS) up
  // to the key's width.
  std::string characters(text);
  characters.resize(static_cast<std::size_t>(n), ' ');
  if (c.shape->noCase) characters = SortFold(characters);
  const auto width = static_cast<std::uint32_t>(std::min<std::size_t>(characters.size(), c.part->width));
  std::string prefix;
  AppendText(prefix, characters, width, false, c.part->ascending);
  NarrowRange(range, true, prefix, true);
  NarrowRange(range, false, PrefixCeiling(prefix, FullWidth(*c.shape)), true);
  return true;
}

void Walk(Range& range, const Component& c, const ExprNode& node) {
  if (node.kind != ExprNode::Kind::Binary) return;
  if (node.op == Op::And) {
    Walk(range, c, *node.children[0]);
    Walk(range, c, *node.children[1]);
    return;
  }
  if (!IsComparison(node.op)) return;
  const ExprNode& left = *node.children[0];
  const ExprNode& right = *node.children[1];
  const bool leftLiteral = IsLiteral(left);
  const ExprNode& term = leftLiteral ? right : left;
  ExprNode literal;
  if (!LiteralOf(leftLiteral ? left : right, literal)) return;
  const Op op = leftLiteral ? Mirror(node.op) : node.op;
  if (op == Op::Eq && ApplyPrefix(range, c, term, literal)) return;
  std::string encoded;
  if (term.canonical == c.term) {
    // UPPER(field) is folded; a literal that is not (typed in lower case or with accents)
    // compares otherwise than the key's bytes would.
    const bool comparable = !c.part->text || !c.shape->noCase || literal.kind != ExprNode::Kind::Text ||
                            SortFold(literal.text) == literal.text;
    if (comparable && EncodeLiteral(c, literal, encoded)) Apply(range, c, op, encoded);
  } else if (op == Op::Eq && !c.plainTerm.empty() && term.canonical == c.plainTerm) {
    // Only equality carries over: the folded order is not the field's own.
    if (EncodeLiteral(c, UpperOf(literal), encoded)) Apply(range, c, op, encoded);
  }
}

}  // namespace

std::string ComponentTerm(const FileDecl& decl, const KeyDecl& key, const KeyComponentDecl& component) {
  const FieldDecl& field = decl.layout.field(component.field);
  const std::string label = Upper(field.label);
  const bool text =
      field.type == FieldType::FixedText || field.type == FieldType::CString || field.type == FieldType::PString;
  return key.noCase && text ? "UPPER(" + label + ")" : label;
}

bool RangeIsExact(const FileDecl& decl, int keyNumber, const SearchTerm& term) {
  // The key holds the field folded as UPPER() folds it, cut to the field's width: the
  // first n characters of a folded text (n within the width) are the key's first n bytes.
  // An equality is not exact: a fold wider than the field (ß as SS) is cut in the key.
  const KeyDecl& key = decl.keys[static_cast<std::size_t>(keyNumber - 1)];
  return key.noCase && key.components[0].field == term.field && term.folded && term.exact &&
         term.kind == SearchTerm::Kind::Begins && SortFold(term.text) == term.text;
}

Range RangeFromFilter(const FileDecl& decl, int keyNumber, const ExprNode& filter) {
  Range range;
  const KeyDecl& key = decl.keys[static_cast<std::size_t>(keyNumber - 1)];
  const KeyShape shape = MakeKeyShape(decl, keyNumber);
  const std::string term = ComponentTerm(decl, key, key.components[0]);
  const std::string label = Upper(decl.layout.field(key.components[0].field).label);
  const Component component{&shape, &shape.parts[0], term, term != label ? label : std::string()};
  Walk(range, component, filter);
  return range;
}

}  // namespace qor::storage
