/*
 * Performs single steps and compares what the fake injector logged, and at what times, with the
 * expected sequence. The fixture supplies a fake clock for the times, a random source that records
 * its draws, and the window state that switches deviation on. Table tests cover action names,
 * pause lengths, clicks at the pointer, refused steps and failing operations; single tests cover
 * late wake-ups, stops, deviation and areas. The log and the recorded draws pile up within a test,
 * so tests that repeat a call compare totals or clear the record first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "playback/click_performer.h"
#include "playback_fixture.h"
#include "steps/number_text.h"

namespace {

using platform::ModifierKey;
using platform::fake::Injected;
using playback_test::PlaybackFixture;

// The text form of one operation for comparison with a case's list. A scroll is given by its
// notches alone, since the cases here contain no scrolling.
std::string op_text(const Injected& op) {
  switch (op.kind) {
    case Injected::click:
      return "click " + std::to_string(op.button.number) + " at " + std::to_string(op.x) + "," +
             std::to_string(op.y);
    case Injected::key_down: return std::string("down ") + platform::modifier_name(op.key);
    case Injected::key_up: return std::string("up ") + platform::modifier_name(op.key);
    case Injected::click_at_pointer:
      return "click " + std::to_string(op.button.number) + " at the pointer, " +
             std::to_string(op.x) + "," + std::to_string(op.y);
    case Injected::button_down: return "button down " + std::to_string(op.button.number);
    case Injected::button_up: return "button up " + std::to_string(op.button.number);
    case Injected::move: return "move to " + std::to_string(op.x) + "," + std::to_string(op.y);
    case Injected::scroll: return "scroll " + std::to_string(op.notches);
    case Injected::press_keys: return "keys " + platform::combination_text(op.keys);
    case Injected::type_text: return "type " + op.text;
  }
  return "?";
}

class ClickPerformer : public PlaybackFixture {
protected:
  // Covers everything logged since the test began, in order of injection, not just the last call.
  std::vector<std::string> ops() {
    std::vector<std::string> out;
    for (const auto& op : input.fake_injector().log()) out.push_back(op_text(op));
    return out;
  }
  // Goes through the window's update function, so the performer finds the flag where it looks for
  // it during a real playback.
  void set_deviation(bool on) {
    window.update([on](auto& state) { state.deviation = on; });
  }
};

// One row: an action name with the operations, times and total duration it must give. Empty lists
// with a duration of 0.0 stand for a name that is not recognised.
struct SequenceCase {
  const char* action;  // nullptr: the step has no action_type
  std::vector<std::string> ops;
  std::vector<double> times;  // seconds after the call began
  double duration;
};

class Sequences : public ClickPerformer, public testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequences, InjectsTheActionWithItsPauses) {
  const auto& c = GetParam();
  // The negative x checks that a point left of the origin is passed on unchanged.
  auto step = point_step(-40, 25);
  // Without an action the step is rebuilt from an empty one and given just a point. This tests a
  // step whose action_type is absent, which is not the same as one holding an unknown name.
  if (c.action) {
    step->set("action_type", c.action);
  } else {
    *step = steps::ClickStep{};
    step->set("x", -40);
    step->set("y", 25);
  }
  const double start = clock.now();
  playback::perform_click(step);

  EXPECT_EQ(ops(), c.ops);
  const auto log = input.fake_injector().log();
  // Fatal because the loop below reads `times` at each log position.
  ASSERT_EQ(log.size(), c.times.size());
  for (std::size_t i = 0; i < log.size(); ++i)
    EXPECT_NEAR(log[i].time - start, c.times[i], 1e-9) << i;
  EXPECT_NEAR(clock.now() - start, c.duration, 1e-9);
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
  // The duration alone would not reveal a sleep of zero length, so for an unrecognised action the
  // list of sleeps must be empty too.
  if (c.ops.empty()) {
    EXPECT_TRUE(clock.sleeps().empty());
  }
}

const std::string L = "click 1 at -40,25";
const std::string R = "click 3 at -40,25";

// Names must match exactly, case included: "left click" and "Shift click" inject nothing and take
// no time, while a step with no action_type is a Left Click. The clicks of a double click are two
// pauses apart. Shift Double Click therefore runs at 0.0, 0.1, 0.3 and 0.4 and returns at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, Sequences,
    testing::Values(
        SequenceCase{"Left Click", {L}, {0.0}, 0.1}, SequenceCase{"Right Click", {R}, {0.0}, 0.1},
        SequenceCase{"Double Click", {L, L}, {0.0, 0.2}, 0.3},
        SequenceCase{"Shift Click", {"down shift", L, "up shift"}, {0.0, 0.1, 0.2}, 0.3},
        SequenceCase{"Ctrl Click", {"down ctrl", L, "up ctrl"}, {0.0, 0.1, 0.2}, 0.3},
        SequenceCase{"Alt Click", {"down alt", L, "up alt"}, {0.0, 0.1, 0.2}, 0.3},
        SequenceCase{
            "Shift Double Click", {"down shift", L, L, "up shift"}, {0.0, 0.1, 0.3, 0.4}, 0.5},
        SequenceCase{nullptr, {L}, {0.0}, 0.1}, SequenceCase{"left click", {}, {}, 0.0},
        SequenceCase{"Shift click", {}, {}, 0.0}, SequenceCase{"Triple Click", {}, {}, 0.0},
        SequenceCase{"", {}, {}, 0.0}));

TEST_F(ClickPerformer, PausesSleepToDeadlinesFromTheStart) {
  // A sleep that overruns by 30 ms must not push the later operations back.
  clock.on_sleep([this](double) { clock.advance(0.03); });
  auto step = point_step(1, 2, 0, "Shift Double Click");
  const double start = clock.now();
  playback::perform_click(step);
  const auto log = input.fake_injector().log();
  ASSERT_EQ(log.size(), 4u);
  // The second click is due at 0.3 and comes 0.03 late, as does each later operation. If each
  // pause were counted from the previous wake-up, the overruns would add up, and this click would
  // come at 0.36 or later.
  EXPECT_NEAR(log[2].time - start, 0.33, 1e-9);
  EXPECT_NEAR(log[3].time - start, 0.43, 1e-9);
  EXPECT_NEAR(clock.now() - start, 0.53, 1e-9);
}

// One row: an action played with another pause length. The expected times are multiples of
// `pause`.
struct PauseCase {
  const char* action;
  double pause;
  std::vector<double> times;
  double duration;
};

class Pauses : public ClickPerformer, public testing::WithParamInterface<PauseCase> {};

TEST_P(Pauses, FollowTheSetting) {
  const auto& c = GetParam();
  // Set before the call, since the whole sequence is laid out with this pause.
  playback::set_pause(c.pause);
  const double start = clock.now();
  playback::perform_click(point_step(1, 2, 0, c.action));
  const auto log = input.fake_injector().log();
  ASSERT_EQ(log.size(), c.times.size());
  for (std::size_t i = 0; i < log.size(); ++i)
    EXPECT_NEAR(log[i].time - start, c.times[i], 1e-9) << i;
  EXPECT_NEAR(clock.now() - start, c.duration, 1e-9);
  // With a pause of 0 the performer must not sleep at all, not even for zero seconds.
  if (c.pause == 0.0) EXPECT_TRUE(clock.sleeps().empty());
}

// With 0.25 a double click comes at 0.0 and 0.5, two pauses apart, and returns one pause later at
// 0.75. The values 0.0 and 1.0 are the two ends of the range that parse_pause accepts.
INSTANTIATE_TEST_SUITE_P(Table, Pauses,
                         testing::Values(PauseCase{"Left Click", 0.0, {0.0}, 0.0},
                                         PauseCase{
                                             "Shift Double Click", 0.0, {0.0, 0.0, 0.0, 0.0}, 0.0},
                                         PauseCase{"Left Click", 1.0, {0.0}, 1.0},
                                         PauseCase{"Double Click", 0.25, {0.0, 0.5}, 0.75},
                                         PauseCase{"Ctrl Click", 0.02, {0.0, 0.02, 0.04}, 0.06}));

// Both ends of the range are allowed and spaces around the number are ignored. Text that is no
// number gives nullopt, and so do nan and inf, which need care because a comparison with nan is
// false whichever way it is asked.
TEST(PauseText, AcceptsSecondsFromZeroToOne) {
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {{"0", 0.0},
                                                                            {"0.1", 0.1},
                                                                            {"1", 1.0},
                                                                            {" 0.25 ", 0.25},
                                                                            {"1.0", 1.0},
                                                                            {"-0.1", std::nullopt},
                                                                            {"1.01", std::nullopt},
                                                                            {"", std::nullopt},
                                                                            {"abc", std::nullopt},
                                                                            {"nan", std::nullopt},
                                                                            {"inf", std::nullopt}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(playback::parse_pause(text), expected) << text;
}

TEST_F(ClickPerformer, AStopEndsTheLastPauseButNeverCutsASequence) {
  steps::is_playing = true;
  const double start = clock.now();
  // The first pause lasts from 0.0 to 0.1, so the stop falls while Shift is held and the click is
  // still to come.
  clock.at(start + 0.05, [] { playback::request_stop(); });
  playback::perform_click(point_step(1, 2, 0, "Shift Click"));
  // The stop came in the first pause: the click and the key's release still
  // follow at their times, and the pause after the release is not waited.
  EXPECT_EQ(ops(), (std::vector<std::string>{"down shift", "click 1 at 1,2", "up shift"}));
  EXPECT_NEAR(input.fake_injector().log().back().time - start, 0.2, 1e-9);
  // Without the stop the call would return at 0.3, one pause after the key's release.
  EXPECT_NEAR(clock.now() - start, 0.2, 1e-9);

  // Set again because the run before ended in a stop.
  steps::is_playing = true;
  const double second = clock.now();
  clock.at(second + 0.03, [] { playback::request_stop(); });
  playback::perform_click(point_step(1, 2));
  // A single click has just its closing pause, so the stop at 0.03 ends the call there instead of
  // at 0.1.
  EXPECT_NEAR(clock.now() - second, 0.03, 1e-9);
}

// Declared early because the table of pointer cases below uses it before its definition.
steps::Value area(std::vector<std::pair<const char*, steps::Value>> corners);

// One row of a click at the pointer. The extra members are set after the step's point, so they can
// replace its x or y.
struct PointerCase {
  const char* name;
  const char* action;
  std::vector<std::pair<const char*, steps::Value>> extra;  // members besides at_pointer
  std::vector<std::string> ops;
};

class AtThePointer : public ClickPerformer, public testing::WithParamInterface<PointerCase> {};

TEST_P(AtThePointer, ClicksWhereThePointerIsAndNeverMovesIt) {
  const auto& c = GetParam();
  set_deviation(true);
  // One small screen, so that the step's point lies outside it and would be noticed if it were
  // used.
  input.fake_injector().set_screen_layout({{0, 0, 640, 480}});
  input.fake_injector().put_pointer(300, 200);
  auto step = point_step(5000, -9000, 0, c.action);  // a point off every screen, never used
  for (const auto& [name, value] : c.extra) step->set(name, value);
  // Set last, so that no extra member of a case can override it.
  step->set("at_pointer", true);
  playback::perform_click(step);
  EXPECT_EQ(ops(), c.ops);
  // The log shows no move, and this checks the same from the other side: the pointer is still
  // where it was put.
  EXPECT_EQ(input.fake_injector().pointer_position(), (platform::ScreenPoint{300, 200}));
  EXPECT_TRUE(random.calls().empty());  // no area draw, no deviation
}

const std::string HERE = "click 1 at the pointer, 300,200";

// In area_ignored the area lies off the screen and must not be drawn from. In no_point the x is
// null, which is refused for an ordinary click but does not matter here because the point is not
// read.
INSTANTIATE_TEST_SUITE_P(
    Table, AtThePointer,
    testing::Values(
        PointerCase{"left", "Left Click", {}, {HERE}},
        PointerCase{"right", "Right Click", {}, {"click 3 at the pointer, 300,200"}},
        PointerCase{"double", "Double Click", {}, {HERE, HERE}},
        PointerCase{
            "shift_double", "Shift Double Click", {}, {"down shift", HERE, HERE, "up shift"}},
        PointerCase{"area_ignored",
                    "Left Click",
                    {{"area", area({{"x0", 9000}, {"y0", 9000}, {"x1", 9001}, {"y1", 9001}})}},
                    {HERE}},
        PointerCase{"no_point", "Alt Click", {{"x", nullptr}}, {"down alt", HERE, "up alt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A false flag has the same effect as no flag: the click goes to the step's own point and is
// logged as an ordinary click.
TEST_F(ClickPerformer, AtPointerFalseClicksTheStepsOwnPoint) {
  auto step = point_step(12, 34);
  step->set("at_pointer", false);
  playback::perform_click(step);
  EXPECT_EQ(ops(), (std::vector<std::string>{"click 1 at 12,34"}));
}

// One row: a complete step that must be refused. It holds the step itself and not a list of
// members, so with() builds it while the table is made.
struct FailureCase {
  const char* name;
  steps::ClickStep step;
};

// The action is Shift Click because its first operation is a key press. An empty log then shows
// that the point was checked before the key went down, and not just before the click.
steps::ClickStep with(std::vector<std::pair<const char*, steps::Value>> members) {
  steps::ClickStep step;
  for (auto& [name, value] : members) step.set(name, std::move(value));
  step.set("action_type", "Shift Click");
  return step;
}

// Sets just the corners it is given, so a case can leave one out or give it a wrong type. Nothing
// is checked here.
steps::Value area(std::vector<std::pair<const char*, steps::Value>> corners) {
  steps::Object a;
  for (auto& [name, value] : corners) a.set(name, std::move(value));
  return a;
}

class Failures : public ClickPerformer, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, RefusedBeforeAnythingIsInjected) {
  // The parameter is const and shared, so the performer gets a step of its own.
  auto step = std::make_shared<steps::ClickStep>(GetParam().step);
  EXPECT_THROW(playback::perform_click(step), playback::StepError);
  EXPECT_TRUE(input.fake_injector().log().empty());
  EXPECT_TRUE(clock.sleeps().empty());
  // rfind with position 0 matches only at the start, so this asks that no recorded call begins
  // with "randint". A refused step has drawn neither a point in its area nor the size of a
  // deviation.
  for (const auto& call : random.calls()) EXPECT_NE(call.rfind("randint", 0), 0u) << call;
}

// Coordinates must be integers that fit an int: 12.0 and "5" have the wrong type, and 5000000000
// fits 64 bits but not 32. An area that is present but null is refused, even with a good x and y
// beside it. Corners may not be reversed, such as x0 = 9 with x1 = 4. The at_pointer member must
// be a real boolean, so 1 and "true" are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    testing::Values(
        FailureCase{"no_x", with({{"y", 5}})}, FailureCase{"no_y", with({{"x", 5}})},
        FailureCase{"float_x", with({{"x", 12.0}, {"y", 5}})},
        FailureCase{"text_y", with({{"x", 12}, {"y", "5"}})},
        FailureCase{"null_x", with({{"x", nullptr}, {"y", 5}})},
        FailureCase{"big_x", with({{"x", steps::BigInteger{"99999999999999999999"}}, {"y", 5}})},
        FailureCase{"x_off_int", with({{"x", std::int64_t{5'000'000'000}}, {"y", 5}})},
        FailureCase{"area_null", with({{"x", 1}, {"y", 1}, {"area", nullptr}})},
        FailureCase{"area_no_x1", with({{"area", area({{"x0", 1}, {"y0", 1}, {"y1", 4}})}})},
        FailureCase{"area_float_y0",
                    with({{"area", area({{"x0", 1}, {"y0", 1e0}, {"x1", 4}, {"y1", 4}})}})},
        FailureCase{"area_x_reversed",
                    with({{"area", area({{"x0", 9}, {"y0", 1}, {"x1", 4}, {"y1", 4}})}})},
        FailureCase{"area_y_reversed",
                    with({{"area", area({{"x0", 1}, {"y0", 5}, {"x1", 4}, {"y1", 4}})}})},
        FailureCase{"at_pointer_text", with({{"x", 1}, {"y", 1}, {"at_pointer", "true"}})},
        FailureCase{"at_pointer_number", with({{"x", 1}, {"y", 1}, {"at_pointer", 1}})},
        FailureCase{"at_pointer_null", with({{"x", 1}, {"y", 1}, {"at_pointer", nullptr}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickPerformer, AnUnknownActionStillNeedsNoValidPoint) {
  // Nothing is injected for it, so a point off any screen is no failure.
  auto step = point_step(0, 0, 0, "Hover");
  // The same x makes a Shift Click fail in the table above. Here the action is not recognised, so
  // the call returns before the point matters.
  step->set("x", std::int64_t{5'000'000'000});
  EXPECT_NO_THROW(playback::perform_click(step));
  EXPECT_TRUE(ops().empty());
}

// One row: which operation fails, counted from 1, and what the log must hold afterwards. The
// failed operation itself is not logged.
struct ReleaseCase {
  const char* action;
  int fail_at;                   // the injector operation that fails
  std::vector<std::string> ops;  // what got injected, the release included
};

class ModifierRelease : public ClickPerformer, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(ModifierRelease, AFailedOperationLeavesNoKeyDown) {
  const auto& c = GetParam();
  input.fake_injector().fail_at(c.fail_at);
  // The input error still reaches the caller; releasing the key must not swallow it.
  EXPECT_THROW(playback::perform_click(point_step(3, 4, 0, c.action)), platform::InputError);
  EXPECT_EQ(ops(), c.ops);
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
}

const std::string P = "click 1 at 3,4";

// When the key press itself fails there is nothing to release, so the log stays empty. When the
// third operation of Shift Click fails, that is the key's release, yet "up shift" is still logged,
// so the release was tried again. Double Click holds no key, and its second failure leaves just
// the first click.
INSTANTIATE_TEST_SUITE_P(
    Table, ModifierRelease,
    testing::Values(ReleaseCase{"Shift Click", 1, {}},
                    ReleaseCase{"Shift Click", 2, {"down shift", "up shift"}},
                    ReleaseCase{"Shift Click", 3, {"down shift", P, "up shift"}},
                    ReleaseCase{"Ctrl Click", 2, {"down ctrl", "up ctrl"}},
                    ReleaseCase{"Alt Click", 2, {"down alt", "up alt"}},
                    ReleaseCase{"Shift Double Click", 3, {"down shift", P, "up shift"}},
                    ReleaseCase{"Shift Double Click", 4, {"down shift", P, P, "up shift"}},
                    ReleaseCase{"Double Click", 2, {P}}));

TEST_F(ClickPerformer, DeviationIsNeverZeroAndTakesAllTenValues) {
  // Collects the distinct values. With about 200 draws for each of the ten, a missing value would
  // point to the drawing and not to chance.
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int d = playback::get_deviation();
    ASSERT_TRUE(d >= -5 && d <= 5 && d != 0) << d;
    seen.insert(d);
  }
  EXPECT_EQ(seen, (std::set<int>{-5, -4, -3, -2, -1, 1, 2, 3, 4, 5}));
  // The size is drawn from 1 to 5 and the sign separately. Zero is thus impossible by
  // construction, and no draw has to be repeated.
  EXPECT_EQ(random.calls()[0], "randint 1 5");
  EXPECT_EQ(random.calls()[1], "sign");
}

TEST_F(ClickPerformer, DeviationShiftsEachAxisOnlyWhenSwitchedOn) {
  auto step = point_step(100, 200);
  playback::perform_click(step);
  // With deviation off the random source is not touched, so the calls checked further down all
  // belong to the deviated clicks.
  EXPECT_TRUE(random.calls().empty());

  set_deviation(true);
  std::set<int> dxs, dys;
  // The same step is performed each time. If an offset were written back into it, the points would
  // wander and soon be more than 5 away from (100, 200).
  for (int i = 0; i < 300; ++i) playback::perform_click(step);
  const auto log = input.fake_injector().log();
  // One click without deviation and 300 with it; the loop below starts at 1 to pass over the
  // first.
  ASSERT_EQ(log.size(), 301u);
  EXPECT_EQ(log[0].x, 100);
  EXPECT_EQ(log[0].y, 200);
  for (std::size_t i = 1; i < log.size(); ++i) {
    const int dx = log[i].x - 100, dy = log[i].y - 200;
    ASSERT_TRUE(dx != 0 && dx >= -5 && dx <= 5) << dx;
    ASSERT_TRUE(dy != 0 && dy >= -5 && dy <= 5) << dy;
    dxs.insert(dx);
    dys.insert(dy);
  }
  // Ten different offsets on each axis: -5 to 5 without 0.
  EXPECT_EQ(dxs.size(), 10u);
  EXPECT_EQ(dys.size(), 10u);
  // Each axis makes its own two draws, so x and y shift independently of each other.
  const std::vector<std::string> one_call = {"randint 1 5", "sign", "randint 1 5", "sign"};
  const auto calls = random.calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), one_call);
}

TEST_F(ClickPerformer, AreaStepsDrawInsideTheAreaIgnoringTheirPoint) {
  auto step = point_step(500, 500, 0, "Double Click");
  // The step's point (500, 500) is far outside these corners, so a click that used it would break
  // the range checks below.
  step->set("area", area({{"x0", 10}, {"y0", -30}, {"x1", 20}, {"y1", -25}}));
  std::set<int> xs, ys;
  for (int i = 0; i < 200; ++i) {
    // Cleared on each round, so that the comparison sees the draws of this call alone: one for x
    // and one for y, although two clicks follow.
    random.clear();
    playback::perform_click(step);
    EXPECT_EQ(random.calls(), (std::vector<std::string>{"randint 10 20", "randint -30 -25"}));
  }
  const auto log = input.fake_injector().log();
  ASSERT_EQ(log.size(), 400u);
  // Each call logs two clicks, so the log is read in pairs.
  for (std::size_t i = 0; i < log.size(); i += 2) {
    // Both clicks of a double click land on the one point drawn.
    EXPECT_EQ(log[i].x, log[i + 1].x);
    EXPECT_EQ(log[i].y, log[i + 1].y);
    xs.insert(log[i].x);
    ys.insert(log[i].y);
  }
  // Both corners belong to the area: 10 to 20 gives 11 values of x, and -30 to -25 gives 6 of y.
  EXPECT_EQ(xs.size(), 11u);
  EXPECT_EQ(*xs.begin(), 10);
  EXPECT_EQ(*xs.rbegin(), 20);
  EXPECT_EQ(ys.size(), 6u);
  EXPECT_EQ(*ys.begin(), -30);
}

TEST_F(ClickPerformer, AOnePixelAreaAlwaysGivesItsPoint) {
  // An area step needs no x and y of its own.
  auto step = std::make_shared<steps::ClickStep>();
  // Equal corners are a valid area of one point, unlike reversed ones, which are refused.
  step->set("area", area({{"x0", 7}, {"y0", 8}, {"x1", 7}, {"y1", 8}}));
  for (int i = 0; i < 20; ++i) playback::perform_click(step);
  EXPECT_EQ(ops(), std::vector<std::string>(20, "click 1 at 7,8"));
}

}  // namespace
