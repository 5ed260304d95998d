// The window as a user sees it: pictures of the fresh window, of an area
// pick mid-drag and of an open tooltip go to /tmp/shots for a person to look
// at; the test itself checks what the server can tell.

#include <gtest/gtest.h>

#include "e2e_session.h"

namespace {

using namespace e2e;

void shoot(const Session& session, const std::string& name) {
  const auto path = save_screen(session.xvfb.display(), name);
  EXPECT_TRUE(std::filesystem::exists(path)) << "no picture " << path;
}

// A mapped top-level window that is not the main window, or nothing.
std::optional<Client::TopLevel> other_window(const Session& session) {
  for (const auto& w : session.client.top_levels())
    if (w.window != session.window.window) return w;
  return std::nullopt;
}

TEST(WindowShots, FreshWindowAreaPickMidDragAndTooltip) {
  Session session;
  Client& client = session.client;
  client.move(1200, 1000);  // away from every widget, so nothing is hovered
  std::this_thread::sleep_for(300ms);
  shoot(session, "main_window.png");

  // The area pick: its overlay covers the whole screen until the release.
  auto [bx, by] = session.at(PICK_AREA_BUTTON);
  client.click(bx, by);
  std::optional<Client::TopLevel> overlay;
  ASSERT_TRUE(wait_until(
      [&] {
        overlay = other_window(session);
        return overlay && overlay->width == 1280 && overlay->height == 1024;
      },
      10s))
      << "no full-screen overlay";
  std::this_thread::sleep_for(300ms);
  client.move(620, 300);
  client.button(1, true);
  for (int step = 1; step <= 10; ++step) {
    client.move(620 + 30 * step, 300 + 25 * step);
    std::this_thread::sleep_for(30ms);
  }
  std::this_thread::sleep_for(300ms);
  shoot(session, "area_pick_mid_drag.png");
  client.button(1, false);

  // The area goes into the working script file as the dragged rectangle.
  std::optional<std::string> file;
  ASSERT_TRUE(wait_until([&] { return (file = session.program.working_script()).has_value(); }, 10s))
      << "the area pick wrote no working script file";
  EXPECT_EQ(*file,
            "[\n  {\n    \"x\": 770,\n    \"y\": 425,\n    \"button\": \"Button.left\",\n"
            "    \"action_type\": \"Left Click\",\n    \"delay_before_this_click\": 0.5,\n"
            "    \"area\": {\n      \"x0\": 620,\n      \"y0\": 300,\n      \"x1\": 920,\n"
            "      \"y1\": 550\n    }\n  }\n]");
  EXPECT_TRUE(wait_until([&] { return !other_window(session); }, 10s)) << "the overlay stayed";

  // Hovering a switch opens its help box; leaving it closes the box.
  auto [sx, sy] = session.at(RANDOM_DELAY_SWITCH);
  client.move(sx, sy);
  std::optional<Client::TopLevel> tip;
  ASSERT_TRUE(wait_until([&] { return (tip = other_window(session)).has_value(); }, 10s))
      << "no tooltip on hover";
  EXPECT_GT(tip->y, sy) << "the tooltip should open below the pointer";
  std::this_thread::sleep_for(300ms);
  shoot(session, "tooltip.png");
  client.move(1200, 1000);
  EXPECT_TRUE(wait_until([&] { return !other_window(session); }, 10s)) << "the tooltip stayed";
}

}  // namespace
