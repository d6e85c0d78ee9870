// Packed error tables: the byte format the error manager loads, and the built-in table.
//
// A packed table is little-endian, without padding or terminators:
//   2 bytes  unsigned row count N
//   N rows, one after the other, each:
//     2 bytes  unsigned error id
//     1 byte   severity (an Outcome code; 6..255 end the program)
//     1 byte   title length T, then T title bytes
//     1 byte   message length M, then M message bytes
// The error manager does not copy the texts: its entries point into the table's bytes,
// so a loaded table must stay in memory, unchanged, while the manager lives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillet {

// One row of a table before packing.
struct ErrorRow {
  std::uint16_t id = 0;
  std::uint8_t severity = 0;
  std::string_view title;
  std::string_view message;
};

// The most bytes a title or a message can have (one length byte each), and the most rows.
inline constexpr std::size_t kMaxErrorText = 255;
inline constexpr std::size_t kMaxErrorRows = 0xFFFF;

// Bytes that PackErrorRows writes for `rows` (texts longer than kMaxErrorText are cut,
// rows beyond kMaxErrorRows dropped).
constexpr std::size_t PackedSize(std::span<const ErrorRow> rows) {
  std::size_t size = 2;
  const std::size_t count = std::min(rows.size(), kMaxErrorRows);
  for (std::size_t i = 0; i < count; ++i) {
    size += 5 + std::min(rows[i].title.size(), kMaxErrorText) + std::min(rows[i].message.size(), kMaxErrorText);
  }
  return size;
}

// Writes the packed form of `rows` into `out`, which holds PackedSize(rows) bytes.
// Usable at compile time, so a program's tables can be static data.
constexpr void PackErrorRows(std::span<const ErrorRow> rows, std::span<std::uint8_t> out) {
  std::size_t at = 0;
  auto put = [&](std::size_t byte) { out[at++] = static_cast<std::uint8_t>(byte & 0xFF); };
  auto putText = [&](std::string_view text) {
    const std::size_t length = std::min(text.size(), kMaxErrorText);
    put(length);
    for (std::size_t i = 0; i < length; ++i) put(static_cast<unsigned char>(text[i]));
  };
  const std::size_t count = std::min(rows.size(), kMaxErrorRows);
  put(count);
  put(count >> 8);
  for (std::size_t i = 0; i < count; ++i) {
    put(rows[i].id);
    put(rows[i].id >> 8);
    put(rows[i].severity);
    putText(rows[i].title);
    putText(rows[i].message);
  }
}

// The packed form of `rows` at run time.
inline std::vector<std::uint8_t> PackErrorRows(std::span<const ErrorRow> rows) {
  std::vector<std::uint8_t> packed(PackedSize(rows));
  PackErrorRows(rows, packed);
  return packed;
}

// The program's own 39 messages in their stored order (an id loaded later overrides an
// earlier one, so the order matters). Static data, valid for the whole program.
std::span<const std::uint8_t> BuiltInErrorTable();

}  // namespace quillet
