/*
 * Implements exact rational arithmetic for time values. Every constructed value is in lowest terms
 * with a positive denominator, and a zero denominator marks it invalid. Each operator returns
 * invalid when either operand is invalid. Operands whose parts lie below 2^31 are combined in 64
 * bits and reduced by the constructor. Larger ones go through 128-bit intermediates and Narrow,
 * which reduces first and then checks that the result fits.
 */
#include "musicxml/score/mxfraction.h"

#include <limits>
#include <numeric>

namespace musicxml {
namespace {

// __int128 is a compiler extension; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Wide;

// Results are accepted within ±kMax, which leaves out INT64_MIN so that negating a part can never
// overflow.
constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();

// Parts below 2^31 in size multiply within 62 bits, and two such products add
// within 63: values made of them are added, multiplied and divided in 64-bit
// arithmetic, without the slow division of wide numbers.
constexpr std::int64_t kNarrowLimit = std::int64_t(1) << 31;

bool IsNarrow(std::int64_t value) { return value > -kNarrowLimit && value < kNarrowLimit; }

bool AreNarrow(const MxFraction& a, const MxFraction& b) {
  return IsNarrow(a.Numerator()) && IsNarrow(b.Numerator()) && a.Denominator() < kNarrowLimit &&
         b.Denominator() < kNarrowLimit;
}

Wide Gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const Wide rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// Reduces a wide fraction and narrows it, or answers an invalid value.
MxFraction Narrow(Wide numerator, Wide denominator) {
  if (denominator == 0) return MxFraction::Invalid();
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Reducing before the range check lets a wide intermediate such as 2^70/2^10 still come back as
  // the valid value 2^60.
  const Wide divisor = Gcd(numerator, denominator);
  if (divisor > 1) {
    numerator /= divisor;
    denominator /= divisor;
  }
  if (numerator > kMax || numerator < -kMax || denominator > kMax) return MxFraction::Invalid();
  return MxFraction(std::int64_t(numerator), std::int64_t(denominator));
}

}  // namespace

MxFraction::MxFraction(std::int64_t numerator, std::int64_t denominator) {
  // INT64_MIN is refused because moving a sign off the denominator, or taking std::gcd of it,
  // would overflow.
  if (denominator == 0 || numerator == std::numeric_limits<std::int64_t>::min() ||
      denominator == std::numeric_limits<std::int64_t>::min()) {
    _numerator = 0;
    _denominator = 0;
    return;
  }
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // std::gcd(0, d) is d, so zero always becomes 0/1; 6/-4 becomes -6/4 and then -3/2.
  const std::int64_t divisor = std::gcd(numerator, denominator);
  _numerator = divisor > 1 ? numerator / divisor : numerator;
  _denominator = divisor > 1 ? denominator / divisor : denominator;
}

MxFraction MxFraction::Invalid() { return MxFraction(0, 0); }

MxFraction MxFraction::operator+(const MxFraction& other) const {
  if (!IsValid() || !other.IsValid()) return Invalid();
  // Narrow sum: 1/3 + 1/6 is (1*6 + 1*3)/18 = 9/18, which the constructor reduces to 1/2.
  if (AreNarrow(*this, other))
    return MxFraction(_numerator * other._denominator + other._numerator * _denominator,
                      _denominator * other._denominator);
  return Narrow(Wide(_numerator) * other._denominator + Wide(other._numerator) * _denominator,
                Wide(_denominator) * other._denominator);
}

MxFraction MxFraction::operator-(const MxFraction& other) const {
  if (!IsValid() || !other.IsValid()) return Invalid();
  if (AreNarrow(*this, other))
    return MxFraction(_numerator * other._denominator - other._numerator * _denominator,
                      _denominator * other._denominator);
  return Narrow(Wide(_numerator) * other._denominator - Wide(other._numerator) * _denominator,
                Wide(_denominator) * other._denominator);
}

MxFraction MxFraction::operator*(const MxFraction& other) const {
  if (!IsValid() || !other.IsValid()) return Invalid();
  if (AreNarrow(*this, other))
    return MxFraction(_numerator * other._numerator, _denominator * other._denominator);
  return Narrow(Wide(_numerator) * other._numerator, Wide(_denominator) * other._denominator);
}

MxFraction MxFraction::operator/(const MxFraction& other) const {
  // Dividing by zero gives invalid; a negative divisor flips the sign through the constructor's
  // denominator rule.
  if (!IsValid() || !other.IsValid() || other._numerator == 0) return Invalid();
  if (AreNarrow(*this, other))
    return MxFraction(_numerator * other._denominator, _denominator * other._numerator);
  return Narrow(Wide(_numerator) * other._denominator, Wide(_denominator) * other._numerator);
}

bool MxFraction::operator<(const MxFraction& other) const {
  // An invalid value is never less than anything, and every valid value is less than an invalid
  // one. The cross products are taken in 128 bits, where positive denominators keep the order.
  if (!IsValid()) return false;
  if (!other.IsValid()) return true;
  return Wide(_numerator) * other._denominator < Wide(other._numerator) * _denominator;
}

bool MxFraction::ToUnits(std::int64_t perQuarter, std::int64_t* units) const {
  if (!IsValid() || perQuarter <= 0) return false;
  // Example: 3/2 with 4 per quarter gives 6 units, while 1/3 with 4 per quarter leaves a remainder
  // and answers false, leaving *units unchanged.
  if (IsNarrow(_numerator) && perQuarter < kNarrowLimit) {
    const std::int64_t narrowScaled = _numerator * perQuarter;
    if (narrowScaled % _denominator != 0) return false;
    *units = narrowScaled / _denominator;
    return true;
  }
  const Wide scaled = Wide(_numerator) * perQuarter;
  if (scaled % _denominator != 0) return false;
  const Wide value = scaled / _denominator;
  if (value > kMax || value < -kMax) return false;
  *units = std::int64_t(value);
  return true;
}

std::string MxFraction::ToString() const {
  if (!IsValid()) return "invalid";
  if (_denominator == 1) return std::to_string(_numerator);
  return std::to_string(_numerator) + "/" + std::to_string(_denominator);
}

std::int64_t LeastCommonMultiple(std::int64_t a, std::int64_t b, std::int64_t limit) {
  if (a <= 0 || b <= 0) return 0;
  // Dividing by the gcd before multiplying keeps the product small: 4 and 6 give 4/2*6 = 12.
  const Wide value = Wide(a / std::gcd(a, b)) * b;
  return value > limit ? 0 : std::int64_t(value);
}

}  // namespace musicxml
