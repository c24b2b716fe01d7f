// Arithmetic of exact time values, on both sides of the size where the
// arithmetic leaves 64-bit numbers for wide ones.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "musicxml/score/mxfraction.h"

namespace {

using musicxml::LeastCommonMultiple;
using musicxml::MxFraction;

// 2^31 - 1 = 2147483647.
constexpr std::int64_t kBelow31 = (std::int64_t(1) << 31) - 1;  // the largest part of narrow arithmetic
// 2^31 = 2147483648.
constexpr std::int64_t k31 = std::int64_t(1) << 31;              // the smallest part of wide arithmetic
// 2^63 - 1, used to push sums, products and least common multiples past 64 bits.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

enum class Operation { kAdd, kSubtract, kMultiply, kDivide };

// Cases whose result does not fit in 64 bits, or that divide by zero, expect
// MxFraction::Invalid().
struct ArithmeticCase {
  const char* name;
  MxFraction left;
  Operation operation;
  MxFraction right;
  MxFraction expected;
};

// The return after the switch is reached only by a value outside the four operations.
MxFraction Apply(const ArithmeticCase& c) {
  switch (c.operation) {
    case Operation::kAdd: return c.left + c.right;
    case Operation::kSubtract: return c.left - c.right;
    case Operation::kMultiply: return c.left * c.right;
    case Operation::kDivide: return c.left / c.right;
  }
  return MxFraction::Invalid();
}

TEST(MxFractionTest, ArithmeticGivesLowestTermsOnBothSidesOfTheNarrowLimit) {
  // Worked values: 1/(2^31-1) + 1/(2^31-2) has coprime denominators, so the sum is 4294967293 over
  // their product, 4611686011984936962. -(2^31-1)/3 - 2^31/5 = (-5(2^31-1) - 3 x 2^31)/15 =
  // -17179869179/15. 3/5 divided by -6/7 is 21/-30, answered as -7/10 with the sign in the
  // numerator. 2^33 x 2^33 = 2^66 overflows.
  const ArithmeticCase cases[] = {
      {"small sum", MxFraction(1, 3), Operation::kAdd, MxFraction(1, 6), MxFraction(1, 2)},
      {"largest narrow sum", MxFraction(kBelow31), Operation::kAdd, MxFraction(kBelow31), MxFraction(4294967294)},
      {"wide numerator sum", MxFraction(k31), Operation::kAdd, MxFraction(1), MxFraction(2147483649)},
      {"narrow denominators", MxFraction(1, kBelow31), Operation::kAdd, MxFraction(1, kBelow31 - 1),
       MxFraction(4294967293, 4611686011984936962)},
      {"difference to zero", MxFraction(1, kBelow31), Operation::kSubtract, MxFraction(1, kBelow31), MxFraction(0)},
      {"negative narrow minus wide", MxFraction(-kBelow31, 3), Operation::kSubtract, MxFraction(k31, 5),
       MxFraction(-17179869179, 15)},
      {"largest narrow product", MxFraction(kBelow31), Operation::kMultiply, MxFraction(kBelow31),
       MxFraction(4611686014132420609)},
      {"wide product reduced", MxFraction(5, k31), Operation::kMultiply, MxFraction(k31, 7), MxFraction(5, 7)},
      {"quotient by a negative", MxFraction(3, 5), Operation::kDivide, MxFraction(-6, 7), MxFraction(-7, 10)},
      {"sum past 64 bits", MxFraction(kMax), Operation::kAdd, MxFraction(1), MxFraction::Invalid()},
      {"product past 64 bits", MxFraction(k31 * 4), Operation::kMultiply, MxFraction(k31 * 4),
       MxFraction::Invalid()},
      {"quotient by zero", MxFraction(1), Operation::kDivide, MxFraction(0), MxFraction::Invalid()},
  };
  // The name is streamed so that a failure says which case failed.
  for (const ArithmeticCase& c : cases) EXPECT_EQ(c.expected, Apply(c)) << c.name;
}

TEST(MxFractionTest, ToUnitsOnBothSidesOfTheNarrowLimit) {
  std::int64_t units = 0;
  // 3/4 of 2^31 units is 3 x 2^29 = 1610612736.
  ASSERT_TRUE(MxFraction(3, 4).ToUnits(k31, &units));
  EXPECT_EQ(1610612736, units);
  // -(2^31-1) x (2^31-1) = -4611686014132420609, which still fits in 64 bits.
  ASSERT_TRUE(MxFraction(-kBelow31).ToUnits(kBelow31, &units));
  EXPECT_EQ(-4611686014132420609, units);
  // 2^31 - 1 is odd, so 3/4 of it is not a whole number, and kMax x 2 overflows; both answer
  // false.
  EXPECT_FALSE(MxFraction(3, 4).ToUnits(kBelow31, &units));
  EXPECT_FALSE(MxFraction(kMax).ToUnits(2, &units));
}

TEST(MxFractionTest, LeastCommonMultipleWithinTheLimitOnly) {
  // The last argument is a limit: a multiple above it, or a zero argument, gives 0. The two
  // coprime neighbours below 2^31 give their product, 4611686011984936962, which fits under kMax
  // but not under 2^31 - 1.
  EXPECT_EQ(12, LeastCommonMultiple(4, 6, 100));
  EXPECT_EQ(4611686011984936962, LeastCommonMultiple(kBelow31, kBelow31 - 1, kMax));
  EXPECT_EQ(0, LeastCommonMultiple(kBelow31, kBelow31 - 1, kBelow31));
  EXPECT_EQ(0, LeastCommonMultiple(kMax, kMax - 1, kMax));
  EXPECT_EQ(0, LeastCommonMultiple(0, 6, 100));
}

}  // namespace
