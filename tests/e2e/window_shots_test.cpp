// The window as a user sees it: pictures of the fresh window, of an area
// pick mid-drag and of an open tooltip go to /tmp/shots for a person to look
// at; the test itself checks what the server can tell.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "e2e_session.h"

namespace {

using namespace e2e;

void shoot(const Session& session, const std::string& name) {
  const auto path = save_screen(session.xvfb.display(), name);
  EXPECT_TRUE(std::filesystem::exists(path)) << "no picture " << path;
}

// A mapped top-level window that is not the main window, or nothing.
std::optional<X11Client::TopLevel> other_window(const Session& session) {
  for (const auto& w : session.client.top_levels())
    if (w.window != session.window.window) return w;
  return std::nullopt;
}

// Waits until a rectangle of the screen shows more than one colour and looks
// the same twice running: drawn, and not in the middle of a repaint.
bool settled(const X11Client& client, int x, int y, int width, int height) {
  std::vector<unsigned long> last;
  return eventually(
      [&] {
        std::vector<unsigned long> now = client.pixels(x, y, width, height);
        const bool drawn = std::adjacent_find(now.begin(), now.end(), std::not_equal_to<>()) !=
                           now.end();
        const bool still = drawn && now == last;
        last = std::move(now);
        return still;
      },
      10s);
}

// Whether the band's pen colour shows within a pixel of a root point.
bool band_edge_at(const X11Client& client, int x, int y) {
  for (unsigned long colour : client.pixels(x - 1, y - 1, 3, 3))
    if (colour == 0xF4A259) return true;
  return false;
}

TEST(WindowShots, FreshWindowAreaPickMidDragAndTooltip) {
  Session session;
  X11Client& client = session.client;
  client.move(1200, 1000);  // away from every widget, so nothing is hovered
  ASSERT_TRUE(settled(client, session.window.x, session.window.y, 480, 830));
  shoot(session, "main_window.png");

  // The area pick: its overlay covers the whole screen until the release,
  // and the pick's own listener hears the drag once it is live.
  const int listening = client.live_record_contexts(session.program.pid());
  auto [bx,
        by] = session.at(centre_in_report(session.program, "pick_area_button", PICK_AREA_BUTTON));
  client.click(bx, by);
  std::optional<X11Client::TopLevel> overlay;
  ASSERT_TRUE(eventually(
      [&] {
        overlay = other_window(session);
        return overlay && overlay->width == 1280 && overlay->height == 1024;
      },
      10s))
      << "no full-screen overlay";
  ASSERT_TRUE(eventually(
      [&] { return client.live_record_contexts(session.program.pid()) > listening; }, 10s))
      << "the pick never listened";
  client.move(620, 300);
  client.button(1, true);
  for (int step = 1; step <= 10; ++step) {
    client.move(620 + 30 * step, 300 + 25 * step);
    std::this_thread::sleep_for(30ms);  // a hand's pace, for the picture
  }
  ASSERT_TRUE(eventually(
      [&] { return band_edge_at(client, 770, 300) && band_edge_at(client, 770, 550); }, 10s))
      << "the dragged band was never drawn";
  shoot(session, "area_pick_mid_drag.png");
  client.button(1, false);

  // The area goes into the working script file as the dragged rectangle.
  std::optional<std::string> file;
  ASSERT_TRUE(
      eventually([&] { return (file = session.program.working_script()).has_value(); }, 10s))
      << "the area pick wrote no working script file";
  EXPECT_EQ(*file,
            "[\n  {\n    \"x\": 770,\n    \"y\": 425,\n    \"button\": \"Button.left\",\n"
            "    \"action_type\": \"Left Click\",\n    \"delay_before_this_click\": 0.5,\n"
            "    \"area\": {\n      \"x0\": 620,\n      \"y0\": 300,\n      \"x1\": 920,\n"
            "      \"y1\": 550\n    }\n  }\n]");
  EXPECT_TRUE(eventually([&] { return !other_window(session); }, 10s)) << "the overlay stayed";

  // Hovering a switch opens its help box; leaving it closes the box.
  auto [sx, sy] = session.at(RANDOM_DELAY_SWITCH);
  client.move(sx, sy);
  std::optional<X11Client::TopLevel> tip;
  ASSERT_TRUE(eventually([&] { return (tip = other_window(session)).has_value(); }, 10s))
      << "no tooltip on hover";
  EXPECT_GT(tip->y, sy) << "the tooltip should open below the pointer";
  EXPECT_TRUE(settled(client, tip->x, tip->y, tip->width, tip->height))
      << "the tooltip was never drawn";
  shoot(session, "tooltip.png");
  client.move(1200, 1000);
  EXPECT_TRUE(eventually([&] { return !other_window(session); }, 10s)) << "the tooltip stayed";
}

}  // namespace
