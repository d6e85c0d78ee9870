// The request/response protocol between window procedures, and the navigation requests
// that toolbar buttons leave for a browse list.
#pragma once

#include <cstdint>

namespace quillet {

// What a caller asks a window procedure to do.
enum class RequestCode : std::uint8_t {
  None = 0,
  Insert = 1,
  Change = 2,
  Delete = 3,
  Select = 4,
  Print = 5,
};

// What the window procedure hands back.
enum class ResponseCode : std::uint8_t {
  NotSet = 0,
  Completed = 1,
  Cancelled = 2,
};

// Values of the program-wide navigation request variable (a signed 32-bit variable that
// every window controller reaches through its VCRREQUEST).
namespace navigation {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t InsertAnother = 2000;
inline constexpr std::int32_t Last = 2004;
inline constexpr std::int32_t First = 2005;
inline constexpr std::int32_t PageDown = 2006;
inline constexpr std::int32_t PageUp = 2007;
inline constexpr std::int32_t Next = 2008;
inline constexpr std::int32_t Previous = 2009;
}  // namespace navigation

}  // namespace quillet
