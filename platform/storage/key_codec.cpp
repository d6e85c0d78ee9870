/*
 * Turns field values into byte strings whose plain byte order is the key order, and converts such
 * strings to and from hexadecimal text. MakeKeyShape works out the widths and column names of a
 * key once; EncodeKey then walks that shape over a record, passing each part through AppendField
 * to the text, real or integer encoder. Parts have fixed widths, so they can be joined without
 * separators and a shorter run of leading parts is a true prefix of the full value. Changing an
 * encoding makes values already stored in key columns compare wrongly with new ones.
 */
#include "platform/storage/key_codec.h"

#include <algorithm>
#include <cstring>

#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "platform/storage/record_codec.h"

namespace qor::storage {
namespace {

void AppendBigEndian(std::string& out, std::uint64_t value, bool ascending) {
  for (int shift = 56; shift >= 0; shift -= 8) {
    auto byte = static_cast<unsigned char>(value >> shift);
    out += static_cast<char>(ascending ? byte : static_cast<unsigned char>(~byte));
  }
}

}  // namespace

// keyNumber counts from 1; a number outside the declared keys makes at() throw. Example: a key
// that ignores case and allows duplicates, over a text of capacity 20 and an integer, gets
// valueWidth 28 and tieWidth 20, and FullWidth adds 8 for the record number: 56 bytes.
KeyShape MakeKeyShape(const FileDecl& decl, int keyNumber) {
  const KeyDecl& key = decl.keys.at(static_cast<std::size_t>(keyNumber - 1));
  KeyShape shape;
  shape.noCase = key.noCase;
  shape.withRecordNumber = key.duplicates;
  for (const KeyComponentDecl& component : key.components) {
    const FieldDecl& field = decl.layout.field(component.field);
    KeyPart part;
    part.field = component.field;
    part.type = field.type;
    part.ascending = component.ascending;
    part.text = IsInlineText(field.type);
    part.width = part.text ? TextCapacity(field.type, field.size) : 8;
    shape.valueWidth += part.width;
    if (part.text && key.noCase && key.duplicates) shape.tieWidth += part.width;
    shape.parts.push_back(part);
  }
  std::string name = ColumnNameOf(key.label);
  shape.column = "kvd_key_" + name;
  shape.index = "kvd_index_" + name;
  return shape;
}

void AppendText(std::string& out, std::string_view text, std::uint32_t width, bool folded, bool ascending) {
  const std::size_t start = out.size();
  if (folded) {
    // Counts bytes produced, not characters read, so a fold that gives several bytes can run past
    // the width; the resize below cuts that off.
    for (std::size_t i = 0; i < text.size() && out.size() - start < width; ++i) {
      out += SortFoldOf(static_cast<unsigned char>(text[i]));
    }
    out.resize(std::min<std::size_t>(out.size(), start + width));
  } else {
    out += text.substr(0, width);
  }
  out.resize(start + width, ' ');
  // Complemented after padding, so the blanks are turned round too and a shorter text sorts after
  // its longer continuations in descending order.
  if (!ascending) {
    for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
  }
}

void AppendInteger(std::string& out, std::int64_t value, bool ascending) {
  // Flipping the sign bit puts negatives first: -1 becomes 7F FF .. FF, 0 becomes 80 00 .. 00 and
  // 1 becomes 80 00 .. 01.
  AppendBigEndian(out, static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63), ascending);
}

void AppendReal(std::string& out, double value, bool ascending) {
  if (value == 0) value = 0;  // -0.0 and 0.0 are one value
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Negative values are complemented whole, since their bit patterns grow with magnitude; others
  // only get the top bit set. So -2.0, -1.0 and 1.0 start with 3F FF, 40 0F and BF F0, in rising
  // order.
  bits = (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
  AppendBigEndian(out, bits, ascending);
}

void AppendField(std::string& out, const KeyPart& part, const FieldRef& value, bool noCase) {
  if (part.text) {
    AppendText(out, value.textView(), part.width, noCase, part.ascending);
  } else if (part.type == FieldType::Real) {
    AppendReal(out, value.real(), part.ascending);
  } else {
    AppendInteger(out, value.integer(), part.ascending);
  }
}

void AppendRecordNumber(std::string& out, std::int64_t id) { AppendInteger(out, id, true); }

std::string EncodeKey(const KeyShape& shape, const RecordLayout& layout, void* record, std::int64_t id, int parts) {
  std::string out;
  out.reserve(FullWidth(shape));
  const int count = static_cast<int>(shape.parts.size());
  // Negative or too large a count means all parts; 0 gives an empty value.
  const int taken = parts < 0 || parts > count ? count : parts;
  for (int i = 0; i < taken; ++i) {
    const KeyPart& part = shape.parts[static_cast<std::size_t>(i)];
    AppendField(out, part, layout.ref(record, part.field), shape.noCase);
  }
  // A partial value ends here: exact texts or a record number after a missing part would stand at
  // the wrong offset and spoil it as a prefix.
  if (taken < count) return out;
  if (shape.tieWidth > 0) {
    for (const KeyPart& part : shape.parts) {
      if (part.text) AppendText(out, layout.ref(record, part.field).textView(), part.width, false, part.ascending);
    }
  }
  if (shape.withRecordNumber) AppendRecordNumber(out, id);
  return out;
}

std::uint32_t FullWidth(const KeyShape& shape) {
  return shape.valueWidth + shape.tieWidth + (shape.withRecordNumber ? 8 : 0);
}

std::string PrefixCeiling(std::string_view prefix, std::uint32_t fullWidth) {
  std::string ceiling(prefix);
  // A prefix already at full width is returned unchanged, so the range then covers that one value.
  if (ceiling.size() < fullWidth) ceiling.append(fullWidth - ceiling.size(), '\xFF');
  return ceiling;
}

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// An odd length fails before bytes is touched, but a bad digit fails with the pairs decoded so far
// left in it, so use bytes only on true. Either letter case is read: "4a" gives 4 * 16 + 10 = 74.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2) return false;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = value(hex[i]), low = value(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

}  // namespace qor::storage
