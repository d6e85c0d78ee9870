// Decimal4: a decimal number held to four places, the resizer's arithmetic.
//
// Ratios of sizes are rounded to four places once; products of a ratio and a whole
// number are exact; a result becomes a 32-bit integer only when it is stored, rounded
// to the nearest integer with halves away from zero and held to the 32-bit range. So a
// layout never depends on binary floating point, and the same sizes give the same
// rectangles on every machine.
#pragma once

#include <cstdint>
#include <limits>

namespace quillet {

class Decimal4 {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Decimal4() = default;

  // A whole number.
  static constexpr Decimal4 Of(std::int64_t whole) { return Decimal4(whole * kScale); }
  // Half a whole number (exact: one place suffices).
  static constexpr Decimal4 HalfOf(std::int64_t whole) { return Decimal4(whole * (kScale / 2)); }
  // numerator / denominator rounded to four places (halves away from zero). A
  // denominator of 0 gives 1: a size measured from nothing keeps its scale.
  static constexpr Decimal4 Ratio(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) return Of(1);
    return Decimal4(RoundedQuotient(numerator * kScale, denominator));
  }

  // The value in ten-thousandths.
  constexpr std::int64_t scaled() const { return scaled_; }

  // The nearest integer (halves away from zero), held to the 32-bit range.
  constexpr std::int32_t ToInt32() const {
    const std::int64_t whole = RoundedQuotient(scaled_, kScale);
    if (whole > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (whole < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
  }

  // Exact sums and products with whole numbers (held to the 64-bit range).
  friend constexpr Decimal4 operator+(Decimal4 a, Decimal4 b) {
    return Decimal4(Saturate(Wide(a.scaled_) + b.scaled_));
  }
  friend constexpr Decimal4 operator-(Decimal4 a, Decimal4 b) {
    return Decimal4(Saturate(Wide(a.scaled_) - b.scaled_));
  }
  friend constexpr Decimal4 operator*(Decimal4 a, std::int64_t whole) {
    return Decimal4(Saturate(Wide(a.scaled_) * whole));
  }

  friend constexpr bool operator==(Decimal4, Decimal4) = default;

 private:
  __extension__ using Wide = __int128;

  constexpr explicit Decimal4(std::int64_t scaled) : scaled_(scaled) {}

  static constexpr std::int64_t Saturate(Wide value) {
    if (value > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (value < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
  }
  // n / d rounded to the nearest integer, halves away from zero.
  static constexpr std::int64_t RoundedQuotient(std::int64_t n, std::int64_t d) {
    const bool negative = (n < 0) != (d < 0);
    const Wide an = n < 0 ? -Wide(n) : Wide(n);
    const Wide ad = d < 0 ? -Wide(d) : Wide(d);
    const Wide q = (an + ad / 2) / ad;
    return Saturate(negative ? -q : q);
  }

  std::int64_t scaled_ = 0;
};

}  // namespace quillet
