#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps_fixture.h"

namespace {

using steps::Value;

// A point or an exponent makes a number floating even when its value is whole, so 1E2 is 100.0,
// while -0 is the whole number 0. Floats out of range become infinity or zero. Whole numbers just
// outside 64 bits keep their digits as a BigInteger instead of turning into a float.
TEST(ScriptReader, KeepsWholeAndFloatingNumbersApart) {
  const steps::ParseResult r = steps::read_json(
      "[2, 2.0, -0, 1E2, 1e400, -1e400, 1e-400, NaN, Infinity, -Infinity, 9223372036854775807, "
      "9223372036854775808, -9223372036854775809]");
  ASSERT_TRUE(r.ok) << steps::describe(r.error);
  const steps::Array& a = r.value.as_array();
  ASSERT_EQ(a.size(), 13u);
  EXPECT_EQ(a[0], Value(2));
  EXPECT_EQ(a[1], Value(2.0));
  EXPECT_EQ(a[2], Value(0));
  EXPECT_EQ(a[3], Value(100.0));
  EXPECT_EQ(a[4], Value(INFINITY));
  EXPECT_EQ(a[5], Value(-INFINITY));
  EXPECT_EQ(a[6], Value(0.0));
  // A NaN is unequal to itself, so it is tested by kind and not with EXPECT_EQ.
  EXPECT_TRUE(a[7].is_float() && std::isnan(a[7].as_float()));
  EXPECT_EQ(a[8], Value(INFINITY));
  EXPECT_EQ(a[9], Value(-INFINITY));
  EXPECT_EQ(a[10], Value(std::int64_t{9223372036854775807}));
  EXPECT_EQ(a[11], Value(steps::BigInteger{"9223372036854775808"}));
  EXPECT_EQ(a[12], Value(steps::BigInteger{"-9223372036854775809"}));
  EXPECT_EQ(steps::write_json(a[11]), "9223372036854775808");
}

TEST(ScriptReader, JoinsSurrogatePairsAndKeepsLoneOnes) {
  const steps::ParseResult r = steps::read_json(
      R"(["\ud83D\uDE00", "\u00e9\/", "\ud800", "\udc00\ud800x", "\ud800\ud800\udc00"])");
  ASSERT_TRUE(r.ok) << steps::describe(r.error);
  const steps::Array& a = r.value.as_array();
  EXPECT_EQ(a[0].as_string(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(a[1].as_string(), "\xC3\xA9/");
  EXPECT_EQ(a[2].as_string(), "\xED\xA0\x80");
  EXPECT_EQ(a[3].as_string(), "\xED\xB0\x80\xED\xA0\x80x");
  EXPECT_EQ(a[4].as_string(), "\xED\xA0\x80\xF0\x90\x80\x80");
  // The writer escapes what is not ASCII, with lower-case digits, and turns the joined character
  // back into its pair. The optional escape of the slash is not restored.
  EXPECT_EQ(steps::write_json(r.value),
            "[\n  \"\\ud83d\\ude00\",\n  \"\\u00e9/\",\n  \"\\ud800\",\n  \"\\udc00\\ud800x\",\n"
            "  \"\\ud800\\ud800\\udc00\"\n]");
}

TEST(ScriptReader, RepeatedMemberKeepsFirstPlaceAndLastValue) {
  // Wide objects take another path than small ones; both must agree.
  for (int extra : {0, 40}) {
    std::string text = R"({"a": 1, "b": 2)";
    // The fillers m0 to m39 stand between the first "a" and its repeats, so the repeated names
    // must be found across a wide object.
    for (int i = 0; i < extra; ++i) text += ", \"m" + std::to_string(i) + "\": 0";
    text += R"(, "a": 3, "b": 4, "c": 5, "a": 6})";
    const steps::ParseResult r = steps::read_json(text);
    ASSERT_TRUE(r.ok) << steps::describe(r.error);
    const auto& members = r.value.as_object().members();
    // Only a, b and c remain besides the fillers: 3 members, or 43 with 40 fillers.
    ASSERT_EQ(members.size(), 3u + static_cast<std::size_t>(extra));
    EXPECT_EQ(members[0].name, "a");
    EXPECT_EQ(members[0].value, Value(6));
    EXPECT_EQ(members[1].name, "b");
    EXPECT_EQ(members[1].value, Value(4));
    // Repeats of "a" and "b" do not move to the end, so "c" stays last although an "a" follows it
    // in the text.
    EXPECT_EQ(members.back().name, "c");
  }
}

// The text is already laid out as the writer does it, with two spaces for each level and no final
// newline, so it can be compared byte for byte.
TEST(ScriptReader, UnusualMemberOrderAndUnknownMembersWriteBackUnchanged) {
  const std::string text =
      "[\n  {\n    \"note\": \"hand made\",\n    \"delay_before_this_click\": 2,\n"
      "    \"y\": -5,\n    \"x\": 7,\n    \"extra\": [\n      1,\n      {\n        \"k\": null\n"
      "      }\n    ]\n  }\n]";
  const steps::ParseResult r = steps::read_json(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(steps::write_json(r.value), text);
}

// Line and column count from 1. The text is a std::string and not a pointer, so that a row can
// hold a NUL inside it.
struct RejectCase {
  std::string text;
  std::size_t line;
  std::size_t column;
};

class Rejected : public testing::TestWithParam<RejectCase> {};

// Fixes the position exactly but leaves the wording of the reason open, as long as there is one.
TEST_P(Rejected, ReportsWhereItStopped) {
  const steps::ParseResult r = steps::read_json(GetParam().text);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.line, GetParam().line) << r.error.reason;
  EXPECT_EQ(r.error.column, GetParam().column) << r.error.reason;
  EXPECT_FALSE(r.error.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rejected,
    testing::Values(
        RejectCase{"[1, 2,]", 1, 7},                                  // trailing comma
        RejectCase{"{\"a\": 1,}", 1, 9}, RejectCase{"[]\n[]", 2, 1},  // text after the value
        RejectCase{"\xEF\xBB\xBF[]", 1, 1},                           // byte-order mark
        RejectCase{std::string("[]\0", 3), 1, 3},                     // a NUL does not end the file
        RejectCase{"[\"a\tb\"]", 1, 4},                               // raw control character
        RejectCase{"[\r\n  \"\xC3\xA9\xC3\"]", 2, 5},  // truncated UTF-8, column in characters
        RejectCase{"[\"\xED\xA0\x80\"]", 1, 3},        // raw encoded surrogate
        RejectCase{"[\"\xC0\xAF\"]", 1, 3},            // overlong
        RejectCase{"[nan]", 1, 2}, RejectCase{"[-NaN]", 1, 3}, RejectCase{"[+1]", 1, 2},
        RejectCase{"[01]", 1, 3}, RejectCase{"[1.]", 1, 4}, RejectCase{"[\"\\x\"]", 1, 3},
        RejectCase{"[\"\\u12G4\"]", 1, 7}, RejectCase{"", 1, 1}, RejectCase{"  \n ", 2, 2},
        RejectCase{"[", 1, 2}, RejectCase{"{\"a\" 1}", 1, 6}, RejectCase{"{1: 2}", 1, 2}));

TEST(ScriptReader, RefusesNestingBeyondTheLimitWithoutRecursingIntoIt) {
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const steps::ParseResult r = steps::read_json(deep);
  ASSERT_FALSE(r.ok);
  // The first bracket beyond the limit is where reading stops, so the remaining thousands are not
  // descended into.
  EXPECT_EQ(r.error.column, steps::MAX_NESTING + 1);

  std::string mixed;
  // Objects and arrays by turns make 100,000 levels. The text is never closed and so is invalid in
  // any case; what matters is that the call returns without running out of stack.
  for (int i = 0; i < 50'000; ++i) mixed += "{\"a\":[";
  EXPECT_FALSE(steps::read_json(mixed).ok);

  const std::size_t limit = steps::MAX_NESTING;
  // Exactly at the limit must pass and one level more must fail, which pins the limit from both
  // sides.
  const steps::ParseResult at_limit = steps::read_json(std::string(limit, '[') +
                                                       std::string(limit, ']'));
  ASSERT_TRUE(at_limit.ok);
  // The deepest value allowed also writes, reads back equal and is freed.
  const steps::ParseResult again = steps::read_json(steps::write_json(at_limit.value));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value, at_limit.value);
  EXPECT_FALSE(steps::read_json(std::string(limit + 1, '[') + std::string(limit + 1, ']')).ok);
}

// The public JSON conformance suite (Nicolas Seriot's JSONTestSuite, MIT,
// kept in tests/data with its licence). y_ files must parse, n_ files must
// not, except the three bare words that scripts use; each i_ file has a
// pinned verdict.
TEST(ScriptReader, JsonTestSuite) {
  const std::filesystem::path folder = TUMBLEWICK_SOURCE_DIR
      "/tests/data/JSONTestSuite/test_parsing";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no " << folder;

  const std::set<std::string> accepted_n = {"n_number_NaN.json", "n_number_infinity.json",
                                            "n_number_minus_infinity.json"};
  const std::map<std::string, bool> i_verdicts = {
      {"i_number_double_huge_neg_exp.json", true},
      {"i_number_huge_exp.json", true},
      {"i_number_neg_int_huge_exp.json", true},
      {"i_number_pos_double_huge_exp.json", true},
      {"i_number_real_neg_overflow.json", true},
      {"i_number_real_pos_overflow.json", true},
      {"i_number_real_underflow.json", true},
      {"i_number_too_big_neg_int.json", true},
      {"i_number_too_big_pos_int.json", true},
      {"i_number_very_big_negative_int.json", true},
      {"i_object_key_lone_2nd_surrogate.json", true},
      {"i_string_1st_surrogate_but_2nd_missing.json", true},
      {"i_string_1st_valid_surrogate_2nd_invalid.json", true},
      {"i_string_UTF-16LE_with_BOM.json", false},
      {"i_string_UTF-8_invalid_sequence.json", false},
      {"i_string_UTF8_surrogate_U+D800.json", false},
      {"i_string_incomplete_surrogate_and_escape_valid.json", true},
      {"i_string_incomplete_surrogate_pair.json", true},
      {"i_string_incomplete_surrogates_escape_valid.json", true},
      {"i_string_invalid_lonely_surrogate.json", true},
      {"i_string_invalid_surrogate.json", true},
      {"i_string_invalid_utf-8.json", false},
      {"i_string_inverted_surrogates_U+1D11E.json", true},
      {"i_string_iso_latin_1.json", false},
      {"i_string_lone_second_surrogate.json", true},
      {"i_string_lone_utf8_continuation_byte.json", false},
      {"i_string_not_in_unicode_range.json", false},
      {"i_string_overlong_sequence_2_bytes.json", false},
      {"i_string_overlong_sequence_6_bytes.json", false},
      {"i_string_overlong_sequence_6_bytes_null.json", false},
      {"i_string_truncated-utf-8.json", false},
      {"i_string_utf16BE_no_BOM.json", false},
      {"i_string_utf16LE_no_BOM.json", false},
      {"i_structure_500_nested_arrays.json", true},
      {"i_structure_UTF-8_BOM_empty_object.json", false},
  };

  std::size_t seen = 0;
  std::set<std::string> i_seen;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const steps::ParseResult r = steps::read_json(steps_test::read_bytes(entry.path()));
    ++seen;
    if (name.starts_with("y_")) {
      EXPECT_TRUE(r.ok) << name << ": " << steps::describe(r.error);
    } else if (name.starts_with("n_")) {
      EXPECT_EQ(r.ok, accepted_n.contains(name)) << name;
    } else if (name.starts_with("i_")) {
      i_seen.insert(name);
      const auto verdict = i_verdicts.find(name);
      ASSERT_NE(verdict, i_verdicts.end()) << "no verdict pinned for " << name;
      EXPECT_EQ(r.ok, verdict->second) << name << ": " << steps::describe(r.error);
    }
    if (r.ok) {
      // What it reads, it writes in a form that reads back to the same value.
      const std::string written = steps::write_json(r.value);
      const steps::ParseResult back = steps::read_json(written);
      EXPECT_TRUE(back.ok && steps::write_json(back.value) == written) << name;
    }
  }
  EXPECT_GT(seen, 300u);
  EXPECT_EQ(i_seen.size(), i_verdicts.size());
}

}  // namespace
