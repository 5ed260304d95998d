// The texts the user reads: numbers and names put into a text, and the rows of
// the list in the user's language while the steps keep their English names.

#include <gtest/gtest.h>

#include "steps/step_rows.h"
#include "steps/texts.h"
#include "steps_fixture.h"
#include "support/scoped_translator.h"

namespace {

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct FillCase {
  const char* name;
  const char* text;
  std::vector<std::string> args;
  const char* filled;
};

class Filled : public testing::TestWithParam<FillCase> {};

TEST_P(Filled, PutsEachArgumentAtItsMarkerOnce) {
  const FillCase& c = GetParam();
  // The views point into the case's own strings, which outlive the call.
  std::vector<std::string_view> views(c.args.begin(), c.args.end());
  std::string result;
  // The arguments are passed as a braced list, whose length is fixed when compiling, so there is a
  // branch for each count. A case with three arguments needs a new branch, or it fails.
  switch (views.size()) {
    case 0: result = steps::filled(c.text, {}); break;
    case 1: result = steps::filled(c.text, {views[0]}); break;
    case 2: result = steps::filled(c.text, {views[0], views[1]}); break;
    default: FAIL() << "the table holds at most two arguments";
  }
  EXPECT_EQ(result, c.filled);
}

// %1 stands for the first argument, whatever its place in the text, which lets a translation
// change the order. A marker with no argument, such as %3 with one given, stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, Filled,
    testing::Values(FillCase{"InOrder",
                             "Loaded %1 clicks from %2",
                             {"3", "/home/u/a.json"},
                             "Loaded 3 clicks from /home/u/a.json"},
                    FillCase{"Reordered", "%2 aus %1", {"a.json", "3"}, "3 aus a.json"},
                    // A file name that holds a marker is put in as it stands, never read
                    // again for markers.
                    FillCase{"ArgumentHoldsAMarker",
                             "Saved to %1 (%2)",
                             {"/tmp/%2 100%.json", "x"},
                             "Saved to /tmp/%2 100%.json (x)"},
                    FillCase{"MarkerWithoutArgument", "%1 and %3", {"a"}, "a and %3"},
                    FillCase{"PercentThatIsNoMarker", "100% of %1%", {"it"}, "100% of it%"},
                    FillCase{"ZeroIsNoMarker", "%0 %1", {"a"}, "%0 a"},
                    FillCase{"RepeatedMarker", "%1 = %1", {"7"}, "7 = 7"}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

struct TranslatedRowCase {
  const char* name;
  steps::StepPtr step;
  const char* row;
};

class TranslatedRows : public testing::TestWithParam<TranslatedRowCase> {};

TEST_P(TranslatedRows, ShowTheTranslatedTextWithTheStepsValues) {
  // Texts are looked up by a context and the English text. The action's name is translated on its
  // own and then put in at %1. The translator has to live until the rows are made.
  const test::ScopedTranslator german({
      {{"StepRows", "%1 at (%2, %3) - delay %4s"}, "%1 bei (%2, %3) - Verzögerung %4 s"},
      {{"StepRows", "%1 in area (%2, %3)-(%4, %5) - delay %6s"},
       "%1 im Bereich (%2, %3)-(%4, %5) - Verzögerung %6 s"},
      {{"ActionType", "Left Click"}, "Linksklick"},
      {{"ActionType", "Right Click"}, "Rechtsklick"},
  });
  steps::StepList list{GetParam().step};
  const std::vector<std::string> rows = steps::step_rows(list);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], GetParam().row);
}

// In the area row the action is %1, the corners are %2 to %5 and the delay is %6, so 0.1 ends up
// before the "s".
INSTANTIATE_TEST_SUITE_P(
    Table, TranslatedRows,
    testing::Values(TranslatedRowCase{"Point", steps_test::point_step(10, 20, 0.5, "Right Click"),
                                      "1. Rechtsklick bei (10, 20) - Verzögerung 0.5 s"},
                    TranslatedRowCase{
                        "Area", steps_test::area_step(1, 2, 30, 40, 0.1),
                        "1. Linksklick im Bereich (1, 2)-(30, 40) - Verzögerung 0.1 s"},
                    // A name from a hand-made file that is none of the seven is shown as
                    // it stands.
                    TranslatedRowCase{"UnknownAction", steps_test::point_step(3, 4, 2.0, "Hover"),
                                      "1. Hover bei (3, 4) - Verzögerung 2.0 s"}),
    [](const testing::TestParamInfo<TranslatedRowCase>& info) { return info.param.name; });

// With just the action's name translated, the rest of the row stays English, so a text without a
// translation is shown as it is.
TEST(TranslatedRows, AreEnglishOnceTheTranslationIsGone) {
  const auto step = steps_test::point_step(10, 20, 0.5, "Right Click");
  {
    const test::ScopedTranslator german({{{"ActionType", "Right Click"}, "Rechtsklick"}});
    EXPECT_EQ(steps::format_click_text(*step), "Rechtsklick at (10, 20) - delay 0.5s");
  }
  // The same step reads in English again, so formatting left no translated name in it.
  EXPECT_EQ(steps::format_click_text(*step), "Right Click at (10, 20) - delay 0.5s");
}

}  // namespace
