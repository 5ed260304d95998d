/*
 * Pins how numbers become text: `float_text` for doubles, through a table of cases, and
 * `whole_number_text` for integers. Results are compared as strings, so -0.0 and 0.0 stay distinct
 * and NaN can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "steps/number_text.h"

namespace {

struct FloatCase {
  double value;
  const char* text;
};

class FloatText : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, WritesTheNumberTextForm) {
  EXPECT_EQ(steps::float_text(GetParam().value), GetParam().text);
}

// The rows sit on both sides of each switch to exponent form: 0.0001 and 1e15 are plain, 1e-05 and
// 1e16 are not. Exponents have at least two digits, and 0.1 + 0.2 needs 17 significant digits to
// be told from 0.3.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatText,
    testing::Values(FloatCase{0.5, "0.5"}, FloatCase{1.0, "1.0"}, FloatCase{2.35, "2.35"},
                    FloatCase{0.0001, "0.0001"}, FloatCase{100.0, "100.0"}, FloatCase{-0.0, "-0.0"},
                    FloatCase{0.0, "0.0"}, FloatCase{1e-05, "1e-05"}, FloatCase{2.5e-05, "2.5e-05"},
                    FloatCase{1e16, "1e+16"}, FloatCase{1e100, "1e+100"},
                    FloatCase{1e15, "1000000000000000.0"}, FloatCase{2.0, "2.0"},
                    FloatCase{0.1 + 0.2, "0.30000000000000004"}, FloatCase{-1280.5, "-1280.5"},
                    FloatCase{1.25, "1.25"}, FloatCase{123456.789, "123456.789"},
                    FloatCase{1.5e-7, "1.5e-07"}, FloatCase{5e-324, "5e-324"},
                    FloatCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                    FloatCase{std::numeric_limits<double>::quiet_NaN(), "nan"},
                    FloatCase{std::numeric_limits<double>::infinity(), "inf"},
                    FloatCase{-std::numeric_limits<double>::infinity(), "-inf"}));

TEST(WholeNumberText, PlainDecimal) {
  EXPECT_EQ(steps::whole_number_text(0), "0");
  EXPECT_EQ(steps::whole_number_text(640), "640");
  EXPECT_EQ(steps::whole_number_text(-1280), "-1280");
  // The minimum has no positive counterpart in 64 bits, so negating it before printing would
  // overflow.
  EXPECT_EQ(steps::whole_number_text(std::numeric_limits<std::int64_t>::min()),
            "-9223372036854775808");
}

}  // namespace
