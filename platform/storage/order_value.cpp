#include "platform/storage/order_value.h"

#include "platform/storage/key_codec.h"

namespace qor::storage {
namespace {

constexpr char kNumberTag = 0x10;
constexpr char kTextTag = 0x20;
constexpr char kBlankRunBelow = 0x40;  // blanks, then a byte below the blank
constexpr char kTextEnd = static_cast<char>(0x80);
constexpr char kBlankRunAbove = static_cast<char>(0xC0);  // blanks, then a byte above it

void AppendRunLength(std::string& out, std::uint32_t k) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(k >> shift);
}

// Trailing blanks are never written: a run of blanks is written with the byte after it.
void AppendTextValue(std::string& out, std::string_view text) {
  out += kTextTag;
  std::uint32_t blanks = 0;
  for (char c : text) {
    if (c == ' ') {
      ++blanks;
      continue;
    }
    if (blanks > 0) {
      // A longer run of blanks sorts lower before a byte above the blank, higher before
      // one below it: the other text has a blank where this one has the byte.
      const bool below = static_cast<unsigned char>(c) < ' ';
      out += ' ';
      out += below ? kBlankRunBelow : kBlankRunAbove;
      AppendRunLength(out, below ? blanks : ~blanks);
      blanks = 0;
    }
    out += c;
  }
  out += ' ';
  out += kTextEnd;
}

}  // namespace

void AppendOrderValue(std::string& out, const ExprValue& value, bool ascending) {
  const std::size_t start = out.size();
  if (value.isText) {
    AppendTextValue(out, value.text);
  } else {
    out += kNumberTag;
    AppendReal(out, value.number, true);
  }
  if (!ascending) {
    for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
  }
}

std::string EncodeOrderTerms(const std::vector<OrderTerm>& terms, void* record, int count) {
  std::string out;
  const std::size_t taken = count < 0 ? terms.size() : std::min(terms.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < taken; ++i) {
    AppendOrderValue(out, terms[i].expression->evaluate(record), terms[i].ascending);
  }
  return out;
}

std::string PrefixSuccessor(std::string_view prefix) {
  std::string next(prefix);
  while (!next.empty() && static_cast<unsigned char>(next.back()) == 0xFF) next.pop_back();
  if (!next.empty()) next.back() = static_cast<char>(static_cast<unsigned char>(next.back()) + 1);
  return next;
}

}  // namespace qor::storage
