// What a view filter implies for the index range of its order's first key component.
// Internal to the storage library.
#pragma once

#include <string>

#include "platform/storage/expression.h"
#include "platform/storage/file_decl.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/search_index.h"

namespace qor::storage {

// The order term that stands for a key component: its label, wrapped in UPPER() when the
// key ignores case and the field is a text (canonical form of expression.h).
std::string ComponentTerm(const FileDecl& decl, const KeyDecl& key, const KeyComponentDecl& component);

// The index range (in key `keyNumber`'s key values) that the conditions of `filter`
// joined by AND at its top allow for the key's first component: conditions comparing the
// component's term with a literal (a text, a number, or UPPER of a text, folded), and
// SUB(term, 1, n) = 'text'. For a key that ignores case, whose term is UPPER(field)
// (folded as the key is, collation.h), bounds and equality with a folded text narrow the
// range, and equality of the field itself (field = 'text', SUB(field, 1, n) = 'text')
// narrows it by the folded text too. Conditions of other shapes are not used (they are
// still evaluated on every record).
Range RangeFromFilter(const FileDecl& decl, int keyNumber, const ExprNode& filter);

// Whether the range RangeFromFilter gives for a filter of the one exact `term` holds
// exactly the records the term passes: the term asks the key's first component, a text
// field of a key that ignores case, to begin with a folded text (an equality is judged
// record by record: a fold wider than the field is cut in the key).
bool RangeIsExact(const FileDecl& decl, int keyNumber, const SearchTerm& term);

}  // namespace qor::storage
