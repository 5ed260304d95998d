// The two guards of a playback: a step off every monitor ends it before
// anything of that step is injected, and, when asked for, a hand on the
// mouse ends it at the next injected operation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/click_performer.h"
#include "playback_fixture.h"

namespace {

using platform::fake::Injected;
using playback_test::ERROR_PREFIX;
using playback_test::FINISHED;
using playback_test::PlaybackFixture;

// Compared as a whole with the last status entry, so it has to match the playback's text to the
// letter.
const std::string HAND = "Stopped: the mouse was moved by hand.";

// Adds two monitors and a readable log of injected operations to the fixture, for both guards.
class Guards : public PlaybackFixture {
protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    // Each entry is left, top, width, height: the first screen covers x 0 to 1919 and y 0 to 1079,
    // the second x 1920 to 3199 and y 0 to 1023. The different heights leave a strip under the
    // second screen that is inside the bounding box of both but on neither.
    input.fake_injector().set_screen_layout({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
  }
  void TearDown() override {
    // The setting belongs to the playback module, not to the fixture, and the base SetUp does not
    // reset it. Left on, it would carry over into whichever test runs next.
    playback::set_stop_on_mouse_move(false);
    PlaybackFixture::TearDown();
  }
  // Turns the injector's log into text in injection order, so that a case can list whole
  // sequences: a Shift Click at (100, 100) reads "down shift", "click 100,100", "up shift".
  // Whatever is neither a click nor a key down is written as "up".
  std::vector<std::string> ops() {
    std::vector<std::string> out;
    for (const auto& op : input.fake_injector().log()) {
      if (op.kind == Injected::click)
        out.push_back("click " + std::to_string(op.x) + "," + std::to_string(op.y));
      else
        out.push_back(std::string(op.kind == Injected::key_down ? "down " : "up ") +
                      platform::modifier_name(op.key));
    }
    return out;
  }
};

// One step to play between two plain clicks, with every operation expected from the whole
// playback, the neighbours' clicks included.
struct ScreenCase {
  const char* name;
  steps::StepPtr second;  // played after a step at (100, 100)
  std::vector<std::string> ops;
  std::string last_status;
};

class OffScreen : public Guards, public testing::WithParamInterface<ScreenCase> {};

TEST_P(OffScreen, StopsBeforeInjectingTheStep) {
  const auto& c = GetParam();
  // The click at (100, 100) proves that playback got as far as the second step, and the one at
  // (200, 200) tells a stop from a mere skip: it is missing after a refusal and present after an
  // ignored step.
  use_steps({point_step(100, 100), c.second, point_step(200, 200)});
  play("1");
  EXPECT_EQ(ops(), c.ops);
  EXPECT_EQ(window.state().status_history.back(), c.last_status);
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
}

// The case tables are built outside any fixture, where the protected point_step cannot be reached,
// hence this free function.
steps::StepPtr point(int x, int y, int delay, const char* action = "Left Click") {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", y);
  step->set("action_type", action);
  step->set("delay_before_this_click", delay);
  return step;
}

steps::StepPtr area_step(int x0, int y0, int x1, int y1, const char* action = "Left Click") {
  auto step = std::make_shared<steps::ClickStep>();
  // The step's own point is the middle of the area, rounded by integer division: (3100, 10) to
  // (3300, 20) gives (3200, 15).
  step->set("x", (x0 + x1) / 2);
  step->set("y", (y0 + y1) / 2);
  step->set("action_type", action);
  step->set("delay_before_this_click", 0);
  steps::Object a;
  a.set("x0", x0);
  a.set("y0", y0);
  a.set("x1", x1);
  a.set("y1", y1);
  step->set("area", std::move(a));
  return step;
}

// A modifier on the refused first case shows that the check precedes the key down, as no "down
// shift" is expected. The area on the second screen has equal corners, so only (2500, 7) can be
// drawn from it and the click can be compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, OffScreen,
    testing::Values(
        ScreenCase{"right_of_every_screen",
                   point(3300, 200, 0, "Shift Click"),
                   {"click 100,100"},
                   ERROR_PREFIX + "step 2 at (3300, 200) is outside every screen"},
        ScreenCase{"below_the_shorter_screen",
                   point(2000, 1050, 0),
                   {"click 100,100"},
                   ERROR_PREFIX + "step 2 at (2000, 1050) is outside every screen"},
        ScreenCase{
            "area_half_off",
            area_step(3100, 10, 3300, 20),
            {"click 100,100"},
            ERROR_PREFIX +
                "step 2 has an area from (3100, 10) to (3300, 20) that is not wholly on the screens"},
        ScreenCase{"second_screen",
                   point(3000, 1000, 0, "Ctrl Click"),
                   {"click 100,100", "down ctrl", "click 3000,1000", "up ctrl", "click 200,200"},
                   FINISHED},
        ScreenCase{"area_on_the_second_screen",
                   area_step(2500, 7, 2500, 7),
                   {"click 100,100", "click 2500,7", "click 200,200"},
                   FINISHED},
        // Nothing is injected for it, so where it lies does not matter.
        ScreenCase{"unknown_action_off_screen",
                   point(9000, 9000, 0, "Hover"),
                   {"click 100,100", "click 200,200"},
                   FINISHED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Guards, DeviationPastTheEdgeIsRefusedToo) {
  // A point on the left edge with deviation on: about half of the draws land
  // left of every screen, and those must never be clicked at the edge.
  window.update([](auto& state) { state.deviation = true; });
  int refused = 0;
  for (int i = 0; i < 60; ++i) {
    try {
      // Called directly instead of through Play, so the StepError reaches this test and does not
      // end up as a status text.
      playback::perform_click(point_step(0, 500));
    } catch (const playback::StepError& e) {
      EXPECT_NE(std::string(e.what()).find("is outside every screen"), std::string::npos);
      ++refused;
    }
  }
  for (const auto& op : input.fake_injector().log()) EXPECT_GE(op.x, 0);
  // Both outcomes have to occur. Were every draw refused, or deviation not applied at all, one of
  // these two bounds would fail.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 60);
}

struct HandCase {
  const char* name;
  bool watching;
  int moved_by;        // pixels the "user" moves the pointer right after the first click
  const char* action;  // of the second step
  std::vector<std::string> ops;
  std::string last_status;
};

class HandOnMouse : public Guards, public testing::WithParamInterface<HandCase> {};

// The pointer is moved from inside a sleep on the worker's thread, after the first click and
// before the second step injects anything.
TEST_P(HandOnMouse, StopsAtTheNextOperationOnlyWhenWatching) {
  const auto& c = GetParam();
  playback::set_stop_on_mouse_move(c.watching);
  use_steps({point_step(100, 100), point_step(300, 300, 0.5, c.action), point_step(500, 500)});
  bool moved = false;
  clock.on_sleep([&](double) {
    // The click count stays at 1 through more than one sleep, the click's pause and the 0.5 s
    // wait, so the flag limits the hand to a single move.
    if (!moved && click_count() == 1) {
      moved = true;
      input.move(100 + c.moved_by, 100);
    }
  });
  play("1");
  EXPECT_EQ(ops(), c.ops);
  EXPECT_EQ(window.state().status_history.back(), c.last_status);
  EXPECT_EQ(window.state().play_text, "Play");
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
}

// The tolerance is pinned from both sides: a move of 20 pixels, to (120, 100), is let through, and
// one of 21 pixels stops the playback. With Shift Click the stop comes before the key goes down.
INSTANTIATE_TEST_SUITE_P(
    Table, HandOnMouse,
    testing::Values(HandCase{"off_far",
                             false,
                             400,
                             "Left Click",
                             {"click 100,100", "click 300,300", "click 500,500"},
                             FINISHED},
                    HandCase{"on_within_20",
                             true,
                             20,
                             "Left Click",
                             {"click 100,100", "click 300,300", "click 500,500"},
                             FINISHED},
                    HandCase{"on_21", true, 21, "Left Click", {"click 100,100"}, HAND},
                    HandCase{
                        "on_before_a_modifier", true, 400, "Shift Click", {"click 100,100"}, HAND}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Guards, AHandDuringAHeldKeyStopsBeforeTheReleaseAndStillReleases) {
  playback::set_stop_on_mouse_move(true);
  use_steps({point_step(100, 100, 0, "Shift Click"), point_step(300, 300)});
  input.fake_injector().on_injected([this](const Injected& op) {
    // Moving only on the click puts the hand between the click and the key's release. The 50
    // pixels are well over the 20 that are tolerated.
    if (op.kind == Injected::click) input.move(op.x + 50, op.y);
  });
  play("1");
  // The key up after the check is the release on the way out.
  EXPECT_EQ(ops(), (std::vector<std::string>{"down shift", "click 100,100", "up shift"}));
  EXPECT_EQ(window.state().status_history.back(), HAND);
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
}

// The second playback starts with the pointer 800 pixels away on both axes from where the first
// one clicked. If that old position were still remembered, the second click would be missing and
// the last status would be HAND.
TEST_F(Guards, EachPlaybackForgetsWhereThePreviousOneLeftThePointer) {
  playback::set_stop_on_mouse_move(true);
  use_steps({point_step(100, 100)});
  play("1");
  input.move(900, 900);  // the user moves between two playbacks
  play("1");
  EXPECT_EQ(ops(), (std::vector<std::string>{"click 100,100", "click 100,100"}));
  EXPECT_EQ(window.state().status_history.back(), FINISHED);
}

}  // namespace
