// F6 records presses made anywhere on the screen into the working script
// file; F9 plays them back as real input.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "e2e_session.h"
#include "steps/json_read.h"

namespace {

using namespace e2e;

struct Press {
  int x;
  int y;
  unsigned button;
  KeySym modifier;  // NoSymbol: none held
  const char* button_text;
  const char* action_type;
  unsigned played_button;
  Family played_modifier;
};

// All on the bare root window, well right of the program's window.
const Press PRESSES[] = {
    {700, 100, 1, XK_Shift_L, "Button.left", "Shift Click", 1, Family::shift},
    {720, 160, 1, XK_Control_L, "Button.left", "Ctrl Click", 1, Family::ctrl},
    {740, 220, 1, XK_Alt_L, "Button.left", "Alt Click", 1, Family::alt},
    {760, 280, 3, NoSymbol, "Button.right", "Right Click", 3, Family::none},
    {780, 340, 2, NoSymbol, "Button.middle", "Middle Click", 2, Family::none},
    // Right wins over a held Shift; the middle button keeps its Shift.
    {800, 400, 3, XK_Shift_L, "Button.right", "Right Click", 3, Family::none},
    {820, 460, 2, XK_Shift_R, "Button.middle", "Shift Middle Click", 2, Family::shift},
};
constexpr auto GAP = 300ms;

// Shortest text that reads back to the same double, ".0" kept for whole values.
std::string float_text(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// The script file as the program must write it, with these delays.
std::string expected_script(const std::vector<double>& delays) {
  std::string text = "[";
  for (size_t i = 0; i < std::size(PRESSES); ++i) {
    const Press& p = PRESSES[i];
    text += std::string(i ? "," : "") + "\n  {\n" + "    \"x\": " + std::to_string(p.x) + ",\n" +
            "    \"y\": " + std::to_string(p.y) + ",\n" + "    \"button\": \"" + p.button_text +
            "\",\n" + "    \"action_type\": \"" + p.action_type + "\",\n" +
            "    \"delay_before_this_click\": " + float_text(delays.at(i)) + "\n  }";
  }
  return text + "\n]";
}

TEST(RecordAndReplay, RecordedPressesReachTheFileAndPlayBackAsTheyWereMade) {
  Session session;
  X11Client& client = session.client;

  const auto idle_face = pixels_of(client, session.window, RECORD_FACE);
  const int listening = client.live_record_contexts(session.program.pid());
  const auto record_pressed = Clock::now();
  client.tap(XK_F6);
  ASSERT_TRUE(
      eventually([&] { return pixels_of(client, session.window, RECORD_FACE) != idle_face; }, 10s))
      << "F6 did not start a recording";
  // The button reads "Stop Recording" just before the recording's worker
  // starts its two listeners (buttons, and modifier keys).
  ASSERT_TRUE(eventually(
      [&] { return client.live_record_contexts(session.program.pid()) >= listening + 2; }, 10s))
      << "the recording's listeners never went live";

  std::vector<Clock::time_point> pressed;
  auto next = Clock::now();
  for (const Press& p : PRESSES) {
    std::this_thread::sleep_until(next);
    // The program hears keys and buttons on two listeners of its own, so the
    // modifier goes down a little before the press, as a hand would do it.
    if (p.modifier != NoSymbol) {
      client.key(p.modifier, true);
      std::this_thread::sleep_for(60ms);
    }
    pressed.push_back(client.click(p.x, p.y, p.button));
    next = pressed.back() + GAP;
    if (p.modifier != NoSymbol) {
      std::this_thread::sleep_for(60ms);
      client.key(p.modifier, false);
    }
  }
  std::this_thread::sleep_until(next);
  client.tap(XK_F6);

  std::optional<std::string> file;
  ASSERT_TRUE(
      eventually([&] { return (file = session.program.working_script()).has_value(); }, 15s))
      << "the working script file was not written";

  const steps::ParseResult parsed = steps::read_json(*file);
  ASSERT_TRUE(parsed.ok) << *file;
  ASSERT_TRUE(parsed.value.is_array()) << *file;
  const steps::Array& written = parsed.value.as_array();
  ASSERT_EQ(written.size(), std::size(PRESSES)) << *file;

  std::vector<double> delays;
  for (const steps::Value& step : written) {
    const steps::Value* delay = step.as_object().find("delay_before_this_click");
    ASSERT_TRUE(delay && delay->is_float()) << *file;
    delays.push_back(delay->as_float());
  }
  EXPECT_EQ(*file, expected_script(delays));

  const double first_bound =
      std::chrono::duration<double>(pressed.front() - record_pressed).count() + 0.01;
  EXPECT_GE(delays[0], 0.0);
  EXPECT_LE(delays[0], first_bound);
  for (size_t i = 0; i < delays.size(); ++i) {
    EXPECT_EQ(delays[i], std::round(delays[i] * 100) / 100) << "delay " << i << " not rounded";
    if (i == 0) continue;
    const double gap = std::chrono::duration<double>(pressed[i] - pressed[i - 1]).count();
    EXPECT_NEAR(delays[i], gap, 0.010) << "delay before press " << i;
  }

  // F9 plays the list once: a 3 s countdown, then each step after its delay.
  session.observer.clear();
  client.tap(XK_F9);
  const size_t count = std::size(PRESSES);
  Replay replay;
  const bool finished = session.observer.wait_for(
      [&](const std::vector<SeenEvent>& events) {
        replay = read_replay(client, events);
        return replay.releases >= int(count) && replay.held_at_end.empty();
      },
      40s);
  ASSERT_TRUE(finished) << "saw " << replay.clicks.size() << " of " << count << " clicks";

  ASSERT_EQ(replay.clicks.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const Press& p = PRESSES[i];
    const SeenClick& click = replay.clicks[i];
    std::set<Family> held;
    if (p.played_modifier != Family::none) held.insert(p.played_modifier);
    EXPECT_EQ(click.button, p.played_button) << "step " << i << ": " << describe(click);
    EXPECT_EQ(click.x, p.x) << "step " << i;
    EXPECT_EQ(click.y, p.y) << "step " << i;
    EXPECT_EQ(click.held, held) << "step " << i << ": " << describe(click);
  }
  EXPECT_TRUE(client.modifiers_down().empty());
}

}  // namespace
