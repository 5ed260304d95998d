// A script loaded through "Load Script..." plays as real input, and a
// playback killed with SIGTERM leaves no modifier key down on the server.

#include <gtest/gtest.h>

#include "e2e_session.h"

namespace {

using namespace e2e;

std::string write_script(const Program& program, const std::string& name, const std::string& text) {
  const auto path = program.cwd() / name;
  std::ofstream(path) << text;
  return path.string();
}

// What one step must look like on the server: `clicks` presses of `button`,
// each inside [x0, x1] x [y0, y1], with `held` down around them.
struct Expected {
  unsigned button;
  int x0, y0, x1, y1;
  Family held;
  int clicks;
};

TEST(LoadedScript, PlaysPointAreaAndModifierStepsAtTheirPlaces) {
  Session session;
  // Area steps carry an x and y of their own far outside the area: the click
  // must go by the area alone.
  const std::string path = write_script(session.program, "mixed.json", R"([
  {"x": 650, "y": 120, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 5, "y": 5, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1,
   "area": {"x0": 700, "y0": 200, "x1": 760, "y1": 260}},
  {"x": 800, "y": 300, "button": "Button.left", "action_type": "Ctrl Click", "delay_before_this_click": 0.1},
  {"x": 850, "y": 350, "button": "Button.left", "action_type": "Double Click", "delay_before_this_click": 0.1},
  {"x": 5, "y": 5, "button": "Button.left", "action_type": "Shift Double Click", "delay_before_this_click": 0.0,
   "area": {"x0": 900, "y0": 400, "x1": 940, "y1": 440}},
  {"x": 1000, "y": 500, "button": "Button.right", "action_type": "Right Click", "delay_before_this_click": 0.1},
  {"x": 5, "y": 5, "action_type": "Alt Click", "delay_before_this_click": 0.1,
   "area": {"x0": 1100, "y0": 600, "x1": 1100, "y1": 600}},
  {"x": 1050, "y": 700, "delay_before_this_click": 0.1}
])");
  const Expected steps[] = {
      {1, 650, 120, 650, 120, Family::none, 1},  {1, 700, 200, 760, 260, Family::none, 1},
      {1, 800, 300, 800, 300, Family::ctrl, 1},  {1, 850, 350, 850, 350, Family::none, 2},
      {1, 900, 400, 940, 440, Family::shift, 2}, {3, 1000, 500, 1000, 500, Family::none, 1},
      {1, 1100, 600, 1100, 600, Family::alt, 1}, {1, 1050, 700, 1050, 700, Family::none, 1},
  };
  size_t total = 0;
  for (const auto& step : steps) total += step.clicks;

  load_script_through_dialog(session.client, session.xvfb.display(), session.window,
                             session.program, path);
  session.observer.clear();
  session.client.tap(XK_F9);

  Replay replay;
  const bool finished = session.observer.wait_for(
      [&](const std::vector<SeenEvent>& events) {
        replay = read_replay(session.client, events);
        return replay.releases >= int(total) && replay.held_at_end.empty();
      },
      40s);
  if (!finished) save_screen(session.xvfb.display(), "failed_loaded_script.png");
  ASSERT_TRUE(finished) << "saw " << replay.clicks.size() << " of " << total << " clicks";
  ASSERT_EQ(replay.clicks.size(), total);

  size_t at = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Expected& step = steps[i];
    std::set<Family> held;
    if (step.held != Family::none) held.insert(step.held);
    for (int n = 0; n < step.clicks; ++n, ++at) {
      const SeenClick& click = replay.clicks[at];
      SCOPED_TRACE("step " + std::to_string(i) + ", click " + std::to_string(n) + ": " +
                   describe(click));
      EXPECT_EQ(click.button, step.button);
      EXPECT_GE(click.x, step.x0);
      EXPECT_LE(click.x, step.x1);
      EXPECT_GE(click.y, step.y0);
      EXPECT_LE(click.y, step.y1);
      EXPECT_EQ(click.held, held);
    }
    // Both clicks of a double form land on the one point drawn for the step.
    if (step.clicks == 2) {
      EXPECT_EQ(replay.clicks[at - 1].x, replay.clicks[at - 2].x) << "step " << i;
      EXPECT_EQ(replay.clicks[at - 1].y, replay.clicks[at - 2].y) << "step " << i;
    }
  }
  EXPECT_TRUE(session.client.modifiers_down().empty());
}

TEST(LoadedScript, SigtermDuringPlaybackLeavesNoModifierDown) {
  Session session;
  std::string text = "[";
  const char* actions[] = {"Shift Click", "Shift Double Click", "Ctrl Click", "Alt Click"};
  for (int i = 0; i < 40; ++i) {
    text += std::string(i ? "," : "") + "\n  {\"x\": " + std::to_string(640 + 10 * (i % 40)) +
            ", \"y\": " + std::to_string(100 + 15 * i) + ", \"action_type\": \"" +
            actions[i % 4 == 3 ? 0 : i % 4] + "\", \"delay_before_this_click\": 0.0}";
  }
  text += "\n]";
  const std::string path = write_script(session.program, "held_keys.json", text);

  load_script_through_dialog(session.client, session.xvfb.display(), session.window,
                             session.program, path);
  session.observer.clear();
  session.client.tap(XK_F9);

  // Kill the program while the server shows Shift held by it. Each Shift
  // Click holds it for about 0.2 s, so one of the first presses is caught.
  bool killed_while_held = false;
  for (int attempt = 0; attempt < 10 && !killed_while_held; ++attempt) {
    ASSERT_TRUE(session.observer.wait_for(
        [&](const std::vector<SeenEvent>& events) {
          size_t presses = 0;
          for (const auto& e : events)
            if (e.type == KeyPress && session.client.family_of(e.detail) == Family::shift)
              ++presses;
          return presses > size_t(attempt);
        },
        20s))
        << "no Shift press from the playback";
    if (session.client.modifiers_down().count(Family::shift)) {
      const int status = session.program.end(SIGTERM);
      killed_while_held = true;
      // The handler lets go of the keys, then the signal ends the process
      // as it would have without a handler.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    }
  }
  ASSERT_TRUE(killed_while_held) << "never found Shift down to kill the program in";

  // The release goes out before the process dies; the server may take a
  // moment to carry it out.
  EXPECT_TRUE(eventually([&] { return session.client.modifiers_down().empty(); }, 2s))
      << "a modifier key stayed down after SIGTERM";
}

}  // namespace
