// Large scripts: the reader that hands on the top-level array's elements one
// at a time, gives back what it has read and can be stopped, and the member
// names that steps share.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps/script_file.h"
#include "support/work_folder.h"

namespace {

using steps::Value;

// `count` lines of `line` inside an array, then `tail` in place of the "]".
std::string many(const std::string& line, std::size_t count, const std::string& tail = "\n]") {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",\n" : "\n") + line;
  return text + tail;
}

const std::size_t LONG = 3 * steps::PROGRESS_EVERY + 17;

// Whatever the text, taking the elements one at a time reads exactly as the
// whole read does: the same values (the array then empty) or the same error at
// the same line and column.
TEST(ElementsTakenOneByOne, ReadAsTheWholeReadDoes) {
  const std::string step = R"({"x": 1, "y": 2, "note": "é", "delay_before_this_click": 0.5})";
  const std::string texts[] = {
      "[]",
      " [ ] ",
      "{\"x\": 1}",
      "7",
      "[1, [2, [3]], {\"a\": {\"b\": []}}, \"s\", NaN, -Infinity, null]",
      "[1, 2,]",
      "[1 2]",
      "[{\"a\": 1}] x",
      "\xEF\xBB\xBF[]",
      "[\"unterminated",
      many(step, LONG),
      // Errors far past the first progress call, on lines with wide characters
      // before them: the line and column are counted across it.
      many(step, LONG, ",\n]"),
      many(step, LONG, ",\n  \"éé\" x]"),
      many(step, LONG, "\n"),
      many("[1,\n2]", LONG, "\n] extra"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    const steps::ParseResult whole = steps::read_json(text);
    std::vector<Value> taken;
    steps::TopLevelElements elements;
    elements.take = [&](Value&& v) { taken.push_back(std::move(v)); };
    std::size_t calls = 0;
    elements.progress = [&](std::size_t count, const char*) {
      ++calls;
      EXPECT_EQ(count, calls * steps::PROGRESS_EVERY);
      return true;
    };
    const steps::ParseResult one_by_one = steps::read_json(text, elements);
    ASSERT_EQ(one_by_one.ok, whole.ok) << steps::describe(one_by_one.error);
    if (!whole.ok) {
      EXPECT_EQ(steps::describe(one_by_one.error), steps::describe(whole.error));
      continue;
    }
    if (whole.value.is_array()) {
      EXPECT_TRUE(one_by_one.value.is_array() && one_by_one.value.as_array().empty());
      EXPECT_EQ(taken, whole.value.as_array());
      const std::size_t n = whole.value.as_array().size();
      EXPECT_EQ(calls, n == 0 ? 0 : (n - 1) / steps::PROGRESS_EVERY);
    } else {
      EXPECT_TRUE(taken.empty());
      EXPECT_EQ(one_by_one.value, whole.value);
    }
  }
}

// The reader never looks back before the byte it said it still needs: with
// everything before it wiped at each call, the values and an error's place
// stay the same.
TEST(ElementsTakenOneByOne, NeverLookBackBeforeWhatTheyStillNeed) {
  for (const std::string& tail : {std::string("\n]"), std::string(",\n\"é\" ]")}) {
    std::string text = many(R"({"x": 10,
  "area": {"x0": 1, "y0": 2, "x1": 3, "y1": 4}, "delay_before_this_click": 1e-05})",
                            LONG, tail);
    const steps::ParseResult whole = steps::read_json(text);
    std::vector<Value> taken;
    steps::TopLevelElements elements;
    elements.take = [&](Value&& v) { taken.push_back(std::move(v)); };
    elements.progress = [&](std::size_t, const char* needed_from) {
      std::memset(text.data(), '#', static_cast<std::size_t>(needed_from - text.data()));
      return true;
    };
    const steps::ParseResult one_by_one = steps::read_json(text, elements);
    ASSERT_EQ(one_by_one.ok, whole.ok);
    if (whole.ok)
      EXPECT_EQ(taken, whole.value.as_array());
    else
      EXPECT_EQ(steps::describe(one_by_one.error), steps::describe(whole.error));
    // The control: the wiping does reach the text.
    EXPECT_EQ(text.substr(0, 8), "########");
  }
}

TEST(ElementsTakenOneByOne, AnsweringFalseStopsTheRead) {
  const std::string text = many("{}", LONG);
  std::size_t taken = 0;
  steps::TopLevelElements elements;
  elements.take = [&](Value&&) { ++taken; };
  elements.progress = [&](std::size_t count, const char*) {
    return count < 2 * steps::PROGRESS_EVERY;
  };
  const steps::ParseResult result = steps::read_json(text, elements);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.reason, steps::STOPPED);
  EXPECT_EQ(taken, 2 * steps::PROGRESS_EVERY);
}

// A script file read with its progress watched: the count of steps, and a
// load that is cancelled gives up with the reason and no steps.
TEST(ScriptFileProgress, CountsTheStepsAndGivesUpWhenCancelled) {
  test::WorkFolder folder("tumblewick-large");
  const std::string path = (folder.path() / "long.json").string();
  std::ofstream(path) << many(R"({"x": 1, "y": 2, "delay_before_this_click": 0.5})", LONG);

  steps::LoadProgress watched;
  const steps::ScriptRead read = steps::read_script_file(path, &watched);
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(read.steps->size(), LONG);
  EXPECT_EQ(watched.steps.load(), LONG);
  EXPECT_EQ(*(*read.steps)[LONG - 1]->find("delay_before_this_click"), Value(0.5));

  steps::LoadProgress cancelled;
  cancelled.cancelled = true;
  const steps::ScriptRead given_up = steps::read_script_file(path, &cancelled);
  EXPECT_FALSE(given_up.ok());
  EXPECT_EQ(given_up.reason, steps::LOAD_CANCELLED);
  EXPECT_EQ(cancelled.steps.load(), steps::PROGRESS_EVERY);
}

// Member names: the usual short ones are shared, a long one and any name past
// the shared table's size are the member's own; every kind reads, compares,
// copies and writes back the same.
TEST(MemberNames, EveryKindReadsAndWritesBackTheSame) {
  std::string text = "[{";
  // More distinct names than the shared table takes, and some long ones.
  for (int i = 0; i < 5000; ++i) {
    if (i) text += ", ";
    text += "\"name_" + std::to_string(i) + (i % 100 == 0 ? std::string(80, 'n') : "") +
            "\": " + std::to_string(i);
  }
  text += "}, {\"x\": 1, \"y\": 2}]";
  const steps::ParseResult read = steps::read_json(text);
  ASSERT_TRUE(read.ok) << steps::describe(read.error);
  const steps::Object& wide = read.value.as_array()[0].as_object();
  ASSERT_EQ(wide.size(), 5000u);
  EXPECT_EQ(wide.members()[4999].name, "name_4999");
  EXPECT_EQ(wide.members()[100].name, "name_100" + std::string(80, 'n'));
  EXPECT_EQ(*wide.find("name_4321"), Value(4321));

  const steps::Object copy = wide;
  EXPECT_EQ(copy, wide);
  steps::Object moved = copy;
  const steps::Object taken = std::move(moved);
  EXPECT_EQ(taken, wide);

  const std::string written = steps::write_json(read.value);
  const steps::ParseResult again = steps::read_json(written);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value, read.value);
  EXPECT_EQ(steps::write_json(again.value), written);

  // Names compare by their text, however they are kept.
  const steps::Name shared("x");
  const steps::Name own(std::string(100, 'q'));
  EXPECT_EQ(shared, steps::Name(std::string("x")));
  EXPECT_FALSE(shared == own);
  EXPECT_EQ(own, steps::Name(own));
  EXPECT_EQ(steps::Name().size(), 0u);
}

}  // namespace
