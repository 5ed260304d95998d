/*
 * Checks how a number typed by the user is read. Each text of the table goes through both the
 * whole-number and the decimal parser, with the expected value or a refusal given for each, so the
 * two cannot drift apart unnoticed. A separate test covers whole numbers that do not fit into 64
 * bits, where the parser still succeeds but marks the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "steps/number_text.h"

namespace {

// An empty optional means that the parser must refuse the text. In this table, whatever is a whole
// number is also a decimal one, but not the reverse: "12.0" and "1e3" are decimal only.
struct EntryCase {
  const char* text;  // UTF-8
  std::optional<std::int64_t> whole;
  std::optional<double> decimal;
};

constexpr double INF = std::numeric_limits<double>::infinity();

class EntryParsing : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryParsing, BothKindsOfEntry) {
  const EntryCase& c = GetParam();
  const auto whole = steps::parse_whole_number(c.text);
  // Both sides must agree on whether there is a value before either is dereferenced, hence the
  // ASSERT.
  ASSERT_EQ(whole.has_value(), c.whole.has_value());
  if (whole) {
    EXPECT_EQ(whole->value, *c.whole);
    EXPECT_TRUE(whole->fits);
    // The text is the plain form of the number, not the input: "007" gives "7" and "1_000" gives
    // "1000".
    EXPECT_EQ(whole->text, steps::whole_number_text(*c.whole));
  }
  const auto decimal = steps::parse_decimal_number(c.text);
  ASSERT_EQ(decimal.has_value(), c.decimal.has_value());
  if (decimal) {
    // Compared as text because a NaN is not equal to itself, so the NaN rows would fail as
    // doubles.
    EXPECT_EQ(steps::float_text(*decimal), steps::float_text(*c.decimal));
  }
}

// An underscore is allowed only between two digits: "1_0.2_5" is 10.25, while "1__0", "1_.5" and
// "1e_5" are refused. A decimal beyond the range of a double is no error but becomes infinity or
// zero. Digits and exponent are weighed together: the long number ending in e290 overflows
// although e290 alone would fit.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryParsing,
    testing::Values(
        EntryCase{" 12 ", 12, 12.0}, EntryCase{"+7", 7, 7.0}, EntryCase{"007", 7, 7.0},
        EntryCase{"1_000", 1000, 1000.0}, EntryCase{"12.0", {}, 12.0}, EntryCase{"1e3", {}, 1000.0},
        EntryCase{".5", {}, 0.5}, EntryCase{"-Infinity", {}, -INF},
        EntryCase{"NaN", {}, std::nan("")}, EntryCase{"1__0", {}, {}}, EntryCase{"_1", {}, {}},
        EntryCase{"1,5", {}, {}}, EntryCase{"0x10", {}, {}}, EntryCase{"", {}, {}},
        // Beyond the table: signs, words, underscores, exponents and space.
        EntryCase{"-0", 0, -0.0}, EntryCase{"-12", -12, -12.0}, EntryCase{"1_", {}, {}},
        EntryCase{"+", {}, {}}, EntryCase{"-", {}, {}}, EntryCase{"1 2", {}, {}},
        EntryCase{"--1", {}, {}}, EntryCase{"12a", {}, {}}, EntryCase{"\t\n 5\r\n", 5, 5.0},
        EntryCase{".", {}, {}}, EntryCase{"5.", {}, 5.0}, EntryCase{"-.5", {}, -0.5},
        EntryCase{"1_0.2_5", {}, 10.25}, EntryCase{"1_.5", {}, {}}, EntryCase{"1._5", {}, {}},
        EntryCase{"1e", {}, {}}, EntryCase{"1e+", {}, {}}, EntryCase{"2E-1_0", {}, 2e-10},
        EntryCase{"1e_5", {}, {}}, EntryCase{"e5", {}, {}}, EntryCase{"iNf", {}, INF},
        EntryCase{"+INFINITY", {}, INF}, EntryCase{" -nan ", {}, std::nan("")},
        EntryCase{"infinit", {}, {}}, EntryCase{"in f", {}, {}}, EntryCase{"1e400", {}, INF},
        EntryCase{"-1e400", {}, -INF}, EntryCase{"1e-400", {}, 0.0},
        EntryCase{"0.000000000000000000000000000000001e-300", {}, 0.0},
        EntryCase{"1000000000000000000000000000000e290", {}, INF}, EntryCase{"0.1", {}, 0.1},
        EntryCase{"2.35", {}, 2.35},
        // Digits of other scripts and Unicode white space.
        EntryCase{"\xEF\xBC\x91\xEF\xBC\x92", 12, 12.0},        // full-width 12
        EntryCase{"\xD9\xA3_\xD9\xA4", 34, 34.0},               // Arabic-Indic 3_4
        EntryCase{"\xE0\xA5\xAF.\xE0\xA5\xAB", {}, 9.5},        // Devanagari 9.5
        EntryCase{"\xF0\x9D\x9F\x8E\xF0\x9D\x9F\x97", 9, 9.0},  // mathematical bold 09
        EntryCase{"\xE3\x80\x80"
                  "7"
                  "\xC2\xA0",
                  7, 7.0},                                  // ideographic space, no-break space
        EntryCase{"\xE2\x80\xA8-3\xE2\x80\x83", -3, -3.0},  // line separator, em space
        EntryCase{"\xC2\xB2", {}, {}},                      // superscript two is no decimal digit
        EntryCase{"\xE2\x80\x8B"
                  "1",
                  {},
                  {}},  // zero-width space is no white space
        EntryCase{"1\xEF\xBC\x8E"
                  "5",
                  {},
                  {}},  // full-width full stop is no point
        EntryCase{"\xFF"
                  "1",
                  {},
                  {}}));  // not UTF-8

// A number that is too large is still a number: value is held at the nearest limit, fits turns
// false, and text keeps the real digits without spaces, leading zeros or underscores.
TEST(WholeNumberEntry, BeyondSixtyFourBitsSaturatesAndSaysSo) {
  const auto big = steps::parse_whole_number("  000099999999999999999999 ");
  ASSERT_TRUE(big);
  EXPECT_FALSE(big->fits);
  EXPECT_EQ(big->value, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(big->text, "99999999999999999999");

  // One below the smallest 64-bit value, so this is the nearest number that must saturate on the
  // negative side.
  const auto small = steps::parse_whole_number("-9_223_372_036_854_775_809");
  ASSERT_TRUE(small);
  EXPECT_FALSE(small->fits);
  EXPECT_EQ(small->value, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(small->text, "-9223372036854775809");

  // The smallest value itself fits. Its value equals that of the saturated number above, so only
  // fits tells the two apart.
  const auto edge = steps::parse_whole_number("-9223372036854775808");
  ASSERT_TRUE(edge);
  EXPECT_TRUE(edge->fits);
  EXPECT_EQ(edge->value, std::numeric_limits<std::int64_t>::min());
}

}  // namespace
