// Orders declared in a data file beside its program's declaration.
//
// A program declares its file's keys once (file_decl.h); a person may ask the file for
// more orders of its records later (`kvd index FILE --sort CITYFROM`). Each such order is
// one more key of the file: the driver keeps its sort column and index in step with the
// records in the same transaction as every write, checks it and rebuilds it like the
// declared keys, and a view whose order text is the order's reads through its index. The
// file stores each order as one line of its declaration table after the program's lines,
//
//   order DAT:BY_CITYFROM dup nocase on +4 +1
//
// so a program that knows nothing of declared orders refuses the file (its declaration
// differs) rather than write records whose order values it would leave behind. The
// driver reads these lines when it opens, checks or rebuilds the file; its keys are then
// the declared keys followed by the orders (file.h, File::keyCount).
//
// An order compares its text components as the name key does (case ignored) and allows
// duplicates; the record number breaks ties. It always ends with every declared key's
// first field that it does not name, so two records seldom tie by its fields alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file_decl.h"

namespace qor {

// The line that stores `order` in a file.
std::string OrderLine(const KeyDecl& order);
// Whether a stored declaration line is an order's.
bool IsOrderLine(std::string_view line);
// The order of a stored line, checked against the program's declaration `decl` and the
// orders before it: false, with `problem` saying why, for a line that this driver cannot
// keep (it names a field the record does not have, its label is taken, it is malformed).
bool ParseOrderLine(const FileDecl& decl, const std::vector<KeyDecl>& before, std::string_view line, KeyDecl& order,
                    std::string& problem);

// The order by `components` (fields of `decl`, each ascending or not), named
// "PREFIX:BY_<column>_<column>..." (a descending column followed by _DESC), with the first
// fields of the declared keys appended where the order does not name them.
KeyDecl OrderOn(const FileDecl& decl, std::vector<KeyComponentDecl> components);
// What stops `order` from being declared in a file of `decl` that has `orders` already:
// an unknown field, a label that is taken, or an order that a declared key or order gives
// already. Empty when it may be declared.
std::string OrderProblem(const FileDecl& decl, const std::vector<KeyDecl>& orders, const KeyDecl& order);

// The declaration with `orders` appended to its keys: the keys the driver keeps.
FileDecl WithOrders(const FileDecl& decl, const std::vector<KeyDecl>& orders);

}  // namespace qor
