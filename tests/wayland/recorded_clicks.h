#pragma once
// A user who clicks around a native window while a recording runs on a
// Wayland compositor, and what the compositors' suites check of it: each
// click reached the window where it was made, the saved script holds each
// with its action and the real gap before it, and playing the script back
// gives the window the same presses.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "support/poll.h"
#include "wayland/headless_sway.h"

namespace wayland_test {

// The moment of a press lies between these two readings: a busy compositor
// takes the input late, and the recording can only see it from then on.
struct PressTime {
  double sent = 0;
  double taken = 0;
};

// The user's hand on the compositor: its pointer and its modifier keys.
class UserHand {
public:
  virtual ~UserHand() = default;
  virtual void move(int x, int y) = 0;
  // Moves to (x, y), presses and releases the button; when the press went
  // out and when the compositor had taken it, on the monotonic clock
  // (steady_clock, in seconds).
  virtual PressTime click(int x, int y, uint32_t code) = 0;
  // KEY_LEFTSHIFT, KEY_LEFTCTRL or KEY_LEFTALT down or up.
  virtual void hold(uint32_t key, bool down) = 0;
};

struct UserClick {
  int x, y;
  uint32_t code;       // the button
  uint32_t modifier;   // the key held, 0 for none
  const char* action;  // what the recording makes of it
  const char* button;  // its text in the script
  Press press;         // what the window reports
};

// Twenty clicks of every kind a recording takes, two of them double clicks,
// over the whole of a 1280x1024 output.
inline std::vector<UserClick> twenty_clicks() {
  struct Row {
    int x, y;
    uint32_t code, modifier;
    const char* action;
  };
  const Row rows[] = {
      {100, 100, BTN_LEFT, 0, "Left Click"},
      {1279, 1023, BTN_RIGHT, 0, "Right Click"},
      {300, 200, BTN_LEFT, KEY_LEFTSHIFT, "Shift Click"},
      {400, 250, BTN_LEFT, KEY_LEFTCTRL, "Ctrl Click"},
      {500, 300, BTN_LEFT, KEY_LEFTALT, "Alt Click"},
      {600, 350, BTN_LEFT, 0, "Left Click"},  // a double click
      {600, 350, BTN_LEFT, 0, "Left Click"},
      {0, 0, BTN_LEFT, 0, "Left Click"},
      {700, 400, BTN_RIGHT, KEY_LEFTSHIFT, "Right Click"},
      {800, 450, BTN_LEFT, KEY_LEFTCTRL, "Ctrl Click"},
      {900, 500, BTN_LEFT, KEY_LEFTSHIFT, "Shift Click"},
      {1000, 550, BTN_LEFT, KEY_LEFTALT, "Alt Click"},
      {50, 1000, BTN_RIGHT, 0, "Right Click"},
      {1200, 60, BTN_LEFT, 0, "Left Click"},
      {640, 512, BTN_LEFT, KEY_LEFTCTRL, "Ctrl Click"},
      {320, 700, BTN_LEFT, 0, "Left Click"},  // a double click
      {320, 700, BTN_LEFT, 0, "Left Click"},
      {1100, 900, BTN_LEFT, KEY_LEFTALT, "Alt Click"},
      {10, 500, BTN_RIGHT, 0, "Right Click"},
      {777, 333, BTN_LEFT, KEY_LEFTSHIFT, "Shift Click"},
  };
  std::vector<UserClick> clicks;
  for (const Row& r : rows) {
    const char* held = r.modifier == KEY_LEFTSHIFT  ? "shift"
                       : r.modifier == KEY_LEFTCTRL ? "ctrl"
                       : r.modifier == KEY_LEFTALT  ? "alt"
                                                    : "none";
    const bool right = r.code == BTN_RIGHT;
    clicks.push_back({r.x,
                      r.y,
                      r.code,
                      r.modifier,
                      r.action,
                      right ? "Button.right" : "Button.left",
                      {r.x, r.y, right ? "right" : "left", held}});
  }
  return clicks;
}

inline double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Moves the pointer to and fro until the window says it left: the capture
// layer then lies over it.
inline bool wait_for_capture(UserHand& hand, const NativeWindow& window) {
  int step = 0;
  return eventually(
      [&] {
        hand.move(640 + (++step % 2), 512);
        return window.output().find("leave") != std::string::npos;
      },
      20s);
}

// Clicks each in turn, each once the window has the one before; the time of
// each press.
inline std::vector<PressTime> click_each(UserHand& hand, const NativeWindow& window,
                                         const std::vector<UserClick>& clicks) {
  std::vector<PressTime> times;
  const std::size_t before = window.presses().size();
  for (const UserClick& c : clicks) {
    if (c.modifier) hand.hold(c.modifier, true);
    times.push_back(hand.click(c.x, c.y, c.code));
    // The window reads the modifiers as it gets the click: they stay down
    // until then.
    const bool arrived = window.wait_for_presses(before + times.size());
    if (c.modifier) hand.hold(c.modifier, false);
    if (!arrived) break;
  }
  return times;
}

// The script saved by the recording: the clicks with their actions, and each
// delay within 10 ms of the real gap before its press (the first counts from
// the start of the recording). The real gap lies between the shortest and
// the longest that the two presses' readings allow.
inline void expect_recorded(const std::string& saved, const std::vector<UserClick>& clicks,
                            const std::vector<PressTime>& times) {
  const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(saved)).array();
  ASSERT_EQ(steps.size(), static_cast<qsizetype>(clicks.size())) << saved;
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const QJsonObject step = steps[static_cast<qsizetype>(i)].toObject();
    EXPECT_EQ(step["x"].toInt(), clicks[i].x);
    EXPECT_EQ(step["y"].toInt(), clicks[i].y);
    EXPECT_EQ(step["button"].toString().toStdString(), clicks[i].button);
    EXPECT_EQ(step["action_type"].toString().toStdString(), clicks[i].action);
    if (i == 0) continue;
    const double delay = step["delay_before_this_click"].toDouble();
    EXPECT_GE(delay, times[i].sent - times[i - 1].taken - 0.01);
    EXPECT_LE(delay, times[i].taken - times[i - 1].sent + 0.01);
  }
}

inline std::vector<Press> expected_presses(const std::vector<UserClick>& clicks) {
  std::vector<Press> presses;
  for (const UserClick& c : clicks) presses.push_back(c.press);
  return presses;
}

// What the window gets when the recorded script is played: a right click
// is played without the modifier that was held when it was recorded.
inline std::vector<Press> played_presses(const std::vector<UserClick>& clicks) {
  std::vector<Press> presses = expected_presses(clicks);
  for (Press& p : presses)
    if (p.button == "right") p.modifiers = "none";
  return presses;
}

}  // namespace wayland_test
