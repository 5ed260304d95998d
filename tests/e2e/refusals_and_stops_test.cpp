// The real program against what a desktop throws at it: Load Script of a
// file that is no script file, and Stop Recording pressed from the keyboard.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "e2e_session.h"
#include "steps/json_read.h"

namespace {

using namespace e2e;

// Loads `path` through the dialog and waits for the warning box; returns
// whether it came, and dismisses it.
bool load_is_refused(Session& session, const std::string& path) {
  X11Client& client = session.client;
  const auto [lx, ly] = session.at(centre_in_report(session.program, "load_button", LOAD_BUTTON));
  client.click(lx, ly);
  Window dialog = 0;
  if (!eventually([&] { return (dialog = client.find_window("Load script")) != 0; }, 15s))
    return false;
  if (!eventually([&] { return client.has_focus(dialog); }, 15s)) return false;
  run_output(session.xvfb.display(), "xdotool type --delay 10 '" + path + "'");
  run_output(session.xvfb.display(), "xdotool key Return");
  Window warning = 0;
  if (!eventually([&] { return (warning = client.find_window("Cannot load script")) != 0; }, 15s))
    return false;
  // The box answers, so the window's event loop runs.
  if (!eventually([&] { return client.has_focus(warning); }, 15s)) return false;
  client.tap(XK_Return);
  return eventually([&] { return client.find_window("Cannot load script") == 0; }, 15s);
}

bool still_running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

TEST(Refusals, LoadOfAPipeOrADeviceWarnsAndChangesNothing) {
  Session session;
  const auto fifo = session.program.cwd() / "pipe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto empty_row = pixels_of(session.client, session.window, FIRST_ROW);
  for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
    EXPECT_TRUE(load_is_refused(session, path)) << path;
    EXPECT_TRUE(still_running(session.program.pid())) << path;
    EXPECT_EQ(pixels_of(session.client, session.window, FIRST_ROW), empty_row) << path;
    EXPECT_FALSE(std::filesystem::exists(session.program.cwd() / "my_first_script.json")) << path;
  }
}

// Record started with the mouse, three clicks elsewhere, then Space on the
// Record button, which kept the focus from that click: all three stay.
TEST(Stops, SpaceOnTheRecordButtonKeepsEveryClick) {
  Session session;
  X11Client& client = session.client;
  const auto idle_face = pixels_of(client, session.window, RECORD_FACE);
  const int listening = client.live_record_contexts(session.program.pid());
  client.click(session.window.x + RECORD_FACE[0] + RECORD_FACE[2] / 2,
               session.window.y + RECORD_FACE[1] + RECORD_FACE[3] / 2);
  ASSERT_TRUE(
      eventually([&] { return pixels_of(client, session.window, RECORD_FACE) != idle_face; }, 10s))
      << "the click did not start a recording";
  ASSERT_TRUE(eventually(
      [&] { return client.live_record_contexts(session.program.pid()) >= listening + 2; }, 10s))
      << "the recording's listeners never went live";

  // The third row of the list, 16 pixels a row below the first.
  constexpr int THIRD_ROW[4] = {FIRST_ROW[0], FIRST_ROW[1] + 2 * 16, FIRST_ROW[2], FIRST_ROW[3]};
  const auto no_third_row = pixels_of(client, session.window, THIRD_ROW);
  const int points[3][2] = {{700, 100}, {720, 160}, {740, 220}};
  for (const auto& p : points) client.click(p[0], p[1]);
  // The program hears the clicks on a connection of its own, later than the
  // key reaches its window: a person stops once the clicks show in the list.
  ASSERT_TRUE(
      eventually([&] { return pixels_of(client, session.window, THIRD_ROW) != no_third_row; }, 10s))
      << "the third click never showed in the list";
  ASSERT_TRUE(client.has_focus(session.window.window)) << "the clicks elsewhere took the focus";
  client.tap(XK_space);

  std::optional<std::string> file;
  ASSERT_TRUE(
      eventually([&] { return (file = session.program.working_script()).has_value(); }, 15s))
      << "the stop wrote no working script file";
  const steps::ParseResult parsed = steps::read_json(*file);
  ASSERT_TRUE(parsed.ok) << *file;
  const steps::Array& written = parsed.value.as_array();
  ASSERT_EQ(written.size(), 3u) << *file;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(written[i].as_object().find("x")->as_int(), points[i][0]) << *file;
    EXPECT_EQ(written[i].as_object().find("y")->as_int(), points[i][1]) << *file;
  }
}

}  // namespace
