// Values of view order terms as byte strings that sort by plain byte comparison (memcmp,
// SQLite's BLOB order) in the runtime's order. Internal to the storage library.
//
// Each term's value is self-delimiting, so a list of terms compares term by term and a
// shorter list is a prefix of a longer one:
//  - a number: 0x10, then 8 bytes of its IEEE form made monotonic (key_codec.h);
//  - a text: 0x20, then its Windows-1252 bytes without trailing blanks, then an end mark
//    that compares as the blanks the shorter of two texts is padded with: a byte other than
//    the blank stands for itself; a run of k blanks followed by byte d is 0x20 0x40
//    <k, 4 bytes> d when d is below the blank and 0x20 0xC0 <~k, 4 bytes> d when above;
//    the end is 0x20 0x80. So 'ab' equals 'ab  ' and sorts after 'ab' followed by 0x01.
//  - a descending term: the same bytes complemented.
// A text and a number sort as their kinds (numbers first); the runtime compares a text
// with a number as numbers when the text reads as one, which is no order of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/expression.h"

namespace qor::storage {

// Appends the encoding of one term's value.
void AppendOrderValue(std::string& out, const ExprValue& value, bool ascending);

// The encoding of the first `count` terms (all when negative) evaluated on `record`.
std::string EncodeOrderTerms(const std::vector<OrderTerm>& terms, void* record, int count = -1);

// The smallest byte string above every string that starts with `prefix`; empty when
// there is none (the prefix is all 0xFF bytes).
std::string PrefixSuccessor(std::string_view prefix);

}  // namespace qor::storage
