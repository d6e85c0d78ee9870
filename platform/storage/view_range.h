// What a view filter implies for the index range of its order's first key component.
// Internal to the storage library.
#pragma once

#include <string>

#include "platform/storage/expression.h"
#include "platform/storage/file_decl.h"
#include "platform/storage/file_impl.h"

namespace qor::storage {

// The order term that stands for a key component: its label, wrapped in UPPER() when the
// key ignores case and the field is a text (canonical form of expression.h).
std::string ComponentTerm(const FileDecl& decl, const KeyDecl& key, const KeyComponentDecl& component);

// The index range (in key `keyNumber`'s key values) that the conditions of `filter`
// joined by AND at its top allow for the key's first component: conditions comparing the
// component's term with a literal (a text, a number, or UPPER of a text, folded), and
// SUB(term, 1, n) = 'text'. For a key that ignores case, whose term is UPPER(field),
// equality of the field itself (field = 'text', SUB(field, 1, n) = 'text') narrows the
// range by the upper-cased text too. Conditions of other shapes are not used (they are
// still evaluated on every record).
Range RangeFromFilter(const FileDecl& decl, int keyNumber, const ExprNode& filter);

}  // namespace qor::storage
