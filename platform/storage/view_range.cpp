#include "platform/storage/view_range.h"

#include <cmath>

#include "platform/core/text.h"
#include "platform/storage/key_codec.h"

namespace qor::storage {
namespace {

using Op = ExprNode::Op;

void Tighten(Range& range, bool low, const std::string& value, bool inclusive) {
  if (low) {
    if (!range.hasLow || value > range.low || (value == range.low && !inclusive)) {
      range.hasLow = true;
      range.low = value;
      range.lowInclusive = inclusive;
    }
  } else if (!range.hasHigh || value < range.high || (value == range.high && !inclusive)) {
    range.hasHigh = true;
    range.high = value;
    range.highInclusive = inclusive;
  }
}

Op Mirror(Op op) {  // a op b  <=>  b Mirror(op) a
  switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
  }
}

bool IsComparison(Op op) {
  return op == Op::Eq || op == Op::Lt || op == Op::Gt || op == Op::Le || op == Op::Ge;
}

struct Component {
  const KeyShape* shape;
  const KeyPart* part;
  std::string term;
};

// The literal's encoding as the component's key bytes; false when it has none.
bool EncodeLiteral(const Component& c, const ExprNode& literal, std::string& out) {
  out.clear();
  if (c.part->text) {
    if (literal.kind != ExprNode::Kind::Text) return false;
    std::string_view text = TrimRight(literal.text);
    if (text.size() > c.part->width) return false;
    AppendText(out, text, c.part->width, false, c.part->ascending);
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
  if (!c.part->ascending) op = Mirror(op);  // complemented bytes: value order reversed
  const std::string ceiling = PrefixCeiling(encoded, FullWidth(*c.shape));
  switch (op) {
    case Op::Eq: Tighten(range, true, encoded, true); Tighten(range, false, ceiling, true); break;
    case Op::Ge: Tighten(range, true, encoded, true); break;
    case Op::Gt: Tighten(range, true, ceiling, false); break;
    case Op::Le: Tighten(range, false, ceiling, true); break;
    case Op::Lt: Tighten(range, false, encoded, false); break;
    default: break;
  }
}

// SUB(term, 1, n) = 'text': the key values beginning with the text's first n characters.
bool ApplyPrefix(Range& range, const Component& c, const ExprNode& call, const ExprNode& literal) {
  if (!c.part->text || call.kind != ExprNode::Kind::Call || call.text != "SUB" || literal.kind != ExprNode::Kind::Text) {
    return false;
  }
  if (call.children[0]->canonical != c.term || call.children[1]->kind != ExprNode::Kind::Number ||
      call.children[1]->number != 1 || call.children[2]->kind != ExprNode::Kind::Number) {
    return false;
  }
  const double n = call.children[2]->number;
  std::string_view text = TrimRight(literal.text);
  if (n < 1 || n > c.part->width || std::floor(n) != n || text.size() > n) return false;
  std::string prefix;
  AppendText(prefix, text, static_cast<std::uint32_t>(n), false, c.part->ascending);
  Tighten(range, true, prefix, true);
  Tighten(range, false, PrefixCeiling(prefix, FullWidth(*c.shape)), true);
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
  const bool leftLiteral = left.kind == ExprNode::Kind::Text || left.kind == ExprNode::Kind::Number;
  const ExprNode& term = leftLiteral ? right : left;
  const ExprNode& literal = leftLiteral ? left : right;
  const Op op = leftLiteral ? Mirror(node.op) : node.op;
  if (op == Op::Eq && ApplyPrefix(range, c, term, literal)) return;
  if (term.canonical != c.term) return;
  std::string encoded;
  if (EncodeLiteral(c, literal, encoded)) Apply(range, c, op, encoded);
}

}  // namespace

std::string ComponentTerm(const FileDecl& decl, const KeyDecl& key, const KeyComponentDecl& component) {
  const FieldDecl& field = decl.layout.field(component.field);
  const std::string label = Upper(field.label);
  const bool text = field.type == FieldType::FixedText || field.type == FieldType::CString ||
                    field.type == FieldType::PString;
  return key.noCase && text ? "UPPER(" + label + ")" : label;
}

Range RangeFromFilter(const FileDecl& decl, int keyNumber, const ExprNode& filter) {
  Range range;
  const KeyDecl& key = decl.keys[static_cast<std::size_t>(keyNumber - 1)];
  const KeyShape shape = MakeKeyShape(decl, keyNumber);
  const Component component{&shape, &shape.parts[0], ComponentTerm(decl, key, key.components[0])};
  Walk(range, component, filter);
  return range;
}

}  // namespace qor::storage
