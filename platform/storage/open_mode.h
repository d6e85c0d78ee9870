// How FILE_OPEN opens a file: the access in the low two bits, the sharing in the high four.
// The values are the runtime's own: a file manager keeps one in OPENMODE, and programs
// written for the runtime pass them as numbers, so each name keeps its number.
#pragma once

#include <cstdint>

namespace qor {

enum class OpenMode : std::uint8_t {
  // The access alone (sharing 0, compatibility: as full sharing between stations).
  ReadOnly = 0x00,
  WriteOnly = 0x01,
  ReadWrite = 0x02,
  // Read only; others may read and write meanwhile.
  ReadShared = 0x40,
  // Read and write; others may read and write meanwhile (the usual open).
  ReadWriteShared = 0x42,
  // Read and write; others may only read (a view's usual open).
  ReadWriteDenyWrite = 0x22,
  // Read and write; no other station may open the file meanwhile.
  ReadWriteExclusive = 0x12,
};

// The bits of the access and of the sharing.
inline constexpr std::uint8_t kOpenAccessBits = 0x03;
inline constexpr std::uint8_t kOpenSharingBits = 0xF0;
// The sharing that denies every other station (the driver enforces it between stations).
inline constexpr std::uint8_t kOpenDenyAll = 0x10;

// The open asks to write (write only, or read and write).
constexpr bool OpensForWriting(OpenMode mode) { return (static_cast<std::uint8_t>(mode) & kOpenAccessBits) != 0; }
// The open lets no other station open the file meanwhile.
constexpr bool OpensExclusively(OpenMode mode) {
  return (static_cast<std::uint8_t>(mode) & kOpenSharingBits) == kOpenDenyAll;
}
// The same sharing, reading only.
constexpr OpenMode ReadOnlyOf(OpenMode mode) {
  return static_cast<OpenMode>(static_cast<std::uint8_t>(mode) & kOpenSharingBits);
}

}  // namespace qor
