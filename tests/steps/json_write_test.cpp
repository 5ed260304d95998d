/*
 * Pins the exact text that the step writer produces and checks that the reader restores what was
 * written. Whole scripts go through `write_script` and are compared byte for byte, so member
 * order, indentation and the missing final newline all count. Single values go through
 * `write_json`, then back through `read_json`, and must compare equal to the original. The two
 * tables feed parameterised tests, so a new string or number case needs only a row.
 */
#include <gtest/gtest.h>

#include <limits>

#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps_fixture.h"

namespace {

using steps::Value;
using steps_test::area_step;
using steps_test::point_step;

TEST(ScriptWriter, WritesAPointAndAnAreaStepByteForByte) {
  // The area step's x and y are the middle of its corners: (100 + 300) / 2 = 200 and (200 + 400) /
  // 2 = 300.
  const std::string expected =
      "[\n"
      "  {\n"
      "    \"x\": 640,\n"
      "    \"y\": 360,\n"
      "    \"button\": \"Button.left\",\n"
      "    \"action_type\": \"Left Click\",\n"
      "    \"delay_before_this_click\": 0.5\n"
      "  },\n"
      "  {\n"
      "    \"x\": 200,\n"
      "    \"y\": 300,\n"
      "    \"button\": \"Button.left\",\n"
      "    \"action_type\": \"Left Click\",\n"
      "    \"delay_before_this_click\": 0.5,\n"
      "    \"area\": {\n"
      "      \"x0\": 100,\n"
      "      \"y0\": 200,\n"
      "      \"x1\": 300,\n"
      "      \"y1\": 400\n"
      "    }\n"
      "  }\n"
      "]";
  EXPECT_EQ(steps::write_script({point_step(640, 360, 0.5), area_step(100, 200, 300, 400, 0.5)}),
            expected);
}

TEST(ScriptWriter, EmptyListAndEmptyContainers) {
  EXPECT_EQ(steps::write_script({}), "[]");
  steps::Object step;
  step.set("a", steps::Array{});
  step.set("o", steps::Object{});
  // Empty containers stay on one line at any depth, while a filled array puts each element on its
  // own line, two spaces further in.
  step.set("n", steps::Array{Value(steps::Array{}), Value(nullptr), Value(true), Value(false)});
  EXPECT_EQ(steps::write_script({std::make_shared<steps::ClickStep>(step)}),
            "[\n  {\n    \"a\": [],\n    \"o\": {},\n    \"n\": [\n      [],\n      null,\n"
            "      true,\n      false\n    ]\n  }\n]");
}

struct EscapeCase {
  const char* text;  // UTF-8
  const char* written;
};

class StringEscapes : public testing::TestWithParam<EscapeCase> {};

// Comparing the text comes first because a round trip alone would also pass if raw UTF-8 were
// written.
TEST_P(StringEscapes, WritesAsciiOnlyAndReadsBack) {
  const Value value(std::string(GetParam().text));
  const std::string written = steps::write_json(value);
  EXPECT_EQ(written, GetParam().written);
  const steps::ParseResult back = steps::read_json(written);
  ASSERT_TRUE(back.ok) << steps::describe(back.error);
  EXPECT_EQ(back.value, value);
}

// Code points above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top bits
// 0x3D give d83d and low ten bits 0x200 give de00.
INSTANTIATE_TEST_SUITE_P(
    Table, StringEscapes,
    testing::Values(EscapeCase{"caf\xC3\xA9", R"("caf\u00e9")"},
                    EscapeCase{"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},  // U+1F600
                    EscapeCase{"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},  // U+10FFFF
                    EscapeCase{"\xEF\xBF\xBF", R"("\uffff")"},
                    EscapeCase{"\xE2\x82\xAC", R"("\u20ac")"}, EscapeCase{"\x7F", R"("\u007f")"},
                    EscapeCase{"\x01\x1F", R"("\u0001\u001f")"},
                    EscapeCase{"\b\f\n\r\t", R"("\b\f\n\r\t")"}, EscapeCase{"\"\\/", R"("\"\\/")"},
                    EscapeCase{"A ~", R"("A ~")"},
                    EscapeCase{"\xED\xA0\x80x", R"("\ud800x")"}));  // a lone surrogate kept

TEST(ScriptWriter, ZeroByteInsideAText) {
  // The explicit length keeps the zero byte; built from a plain C string, as the table's rows are,
  // the text would end after "a".
  const Value value(std::string("a\0b", 3));
  EXPECT_EQ(steps::write_json(value), R"("a\u0000b")");
  EXPECT_EQ(steps::read_json(R"("a\u0000b")").value, value);
}

struct NumberCase {
  Value value;
  const char* written;
};

class NumberWriting : public testing::TestWithParam<NumberCase> {};

// The text check matters for -0.0, which equals 0.0 as a double. The NaN row passes only if
// `Value` equality treats two NaNs as equal, unlike plain doubles.
TEST_P(NumberWriting, WritesTheFormAndReadsBackTheSameKindAndValue) {
  const std::string written = steps::write_json(GetParam().value);
  EXPECT_EQ(written, GetParam().written);
  const steps::ParseResult back = steps::read_json(written);
  ASSERT_TRUE(back.ok) << steps::describe(back.error);
  EXPECT_EQ(back.value, GetParam().value);
}

// The ".0" keeps 2.0 a float on reading, apart from the whole number 2. The last row has too many
// digits for 64 bits, so it travels as `BigInteger`.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberWriting,
    testing::Values(NumberCase{Value(2), "2"}, NumberCase{Value(2.0), "2.0"},
                    NumberCase{Value(-0.0), "-0.0"}, NumberCase{Value(1e-05), "1e-05"},
                    NumberCase{Value(1e16), "1e+16"}, NumberCase{Value(1.25), "1.25"},
                    NumberCase{Value(std::numeric_limits<double>::quiet_NaN()), "NaN"},
                    NumberCase{Value(std::numeric_limits<double>::infinity()), "Infinity"},
                    NumberCase{Value(-std::numeric_limits<double>::infinity()), "-Infinity"},
                    NumberCase{Value(std::numeric_limits<std::int64_t>::min()),
                               "-9223372036854775808"},
                    NumberCase{Value(steps::BigInteger{"-123456789012345678901234567890"}),
                               "-123456789012345678901234567890"}));

}  // namespace
