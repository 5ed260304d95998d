// Hotkeys from the settings file: the chosen keys record and play while
// another window has the focus, and F6 and F9 no longer do.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_session.h"
#include "steps/json_read.h"

namespace {

using namespace e2e;

void press_keys(X11Client& client, const std::vector<KeySym>& keys) {
  for (KeySym key : keys) client.key(key, true);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) client.key(*it, false);
}

TEST(ChosenHotkeys, SavedKeysRecordAndPlayAndTheDefaultsDoNothing) {
  Session session("[hotkeys]\nrecord=Ctrl+Alt+R\nplay=F8\n");
  X11Client& client = session.client;
  // Another application has the focus.
  Display* d = client.get();
  Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 900, 600, 200, 200, 0, 0, 0);
  XMapWindow(d, other);
  XSync(d, False);
  XSetInputFocus(d, other, RevertToParent, CurrentTime);
  XSync(d, False);

  // The window's background shows before its buttons are painted, and the
  // hotkey listener must be live before the keys are pressed.
  constexpr unsigned long accent = 0xF4A259;
  ASSERT_TRUE(eventually(
      [&] {
        const auto face = pixels_of(client, session.window, RECORD_FACE);
        return std::count(face.begin(), face.end(), accent) > 0;
      },
      10s))
      << "the Record button was not painted";
  ASSERT_TRUE(
      eventually([&] { return client.live_record_contexts(session.program.pid()) >= 1; }, 10s))
      << "the hotkey listener never went live";
  const auto idle_face = pixels_of(client, session.window, RECORD_FACE);
  const int listening = client.live_record_contexts(session.program.pid());
  // Had F6 started a recording, Ctrl+Alt+R would stop it and the face would
  // stay as it is.
  client.tap(XK_F6);
  client.tap(XK_F9);
  press_keys(client, {XK_Control_L, XK_Alt_L, XK_r});
  ASSERT_TRUE(
      eventually([&] { return pixels_of(client, session.window, RECORD_FACE) != idle_face; }, 10s))
      << "Ctrl+Alt+R did not start a recording";
  // The button changes just before the recording's worker starts its two
  // listeners (buttons, and modifier keys).
  ASSERT_TRUE(eventually(
      [&] { return client.live_record_contexts(session.program.pid()) >= listening + 2; }, 10s))
      << "the recording's listeners never went live";
  const auto empty_row = pixels_of(client, session.window, FIRST_ROW);
  client.click(700, 100);
  ASSERT_TRUE(
      eventually([&] { return pixels_of(client, session.window, FIRST_ROW) != empty_row; }, 10s))
      << "the click was not recorded";
  // Had F6 stopped the recording, Ctrl+Alt+R would start another, and the
  // button would not come back.
  client.tap(XK_F6);
  press_keys(client, {XK_Control_R, XK_Alt_R, XK_r});
  ASSERT_TRUE(
      eventually([&] { return pixels_of(client, session.window, RECORD_FACE) == idle_face; }, 10s))
      << "the recording did not end on Ctrl+Alt+R";

  std::optional<std::string> file;
  ASSERT_TRUE(
      eventually([&] { return (file = session.program.working_script()).has_value(); }, 15s))
      << "the recording was not written";
  const steps::ParseResult parsed = steps::read_json(*file);
  ASSERT_TRUE(parsed.ok && parsed.value.is_array()) << *file;
  ASSERT_EQ(parsed.value.as_array().size(), 1u) << *file;

  // Had F9 started a playback, F8 would stop it before its click.
  session.observer.clear();
  client.tap(XK_F9);
  client.tap(XK_F8);
  Replay replay;
  ASSERT_TRUE(session.observer.wait_for(
      [&](const std::vector<SeenEvent>& events) {
        replay = read_replay(client, events);
        return replay.releases >= 1;
      },
      30s))
      << "F8 did not play the step";
  ASSERT_EQ(replay.clicks.size(), 1u);
  EXPECT_EQ(std::make_pair(replay.clicks[0].x, replay.clicks[0].y), std::make_pair(700, 100));
  XDestroyWindow(d, other);
  XSync(d, False);
}

}  // namespace
