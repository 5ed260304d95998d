// The window on a headless wlroots compositor: Pick Location and Add Random
// Area cover the output with the program's own overlay, the click or the drag
// on it becomes a step at the point or in the area that playback clicks, and
// the play hotkey starts and stops a playback into a native window that has
// the focus.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/work_folder.h"
#include "test_keyboard.h"
#include "test_pointer.h"

namespace {

using namespace wayland_test;

// The window floats, unframed, and is moved to the output's top-left corner
// once shown, so that its fixed layout puts Pick Location at a known point.
constexpr const char* floating_window = "for_window [title=\"^Tumblewick$\"] floating enable\n";
constexpr int pick_button_x = 150, pick_button_y = 109;
constexpr int pick_area_button_x = 350, pick_area_button_y = 109;
constexpr int repeat_entry_x = 255, repeat_entry_y = 397;

class WindowOnSway : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(sway_.error().empty()) << sway_.error();
    program_ = std::make_unique<Child>(
        std::vector<std::string>{TUMBLEWICK_BINARY_DIR "/tumblewick"},
        sway_.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "TUMBLEWICK_REPORT_STATUS=1",
                          "SWAYSOCK=" + sway_.swaysock()}),
        folder_.path() / "program.txt", folder_.path());
    ASSERT_TRUE(eventually([&] { return output().find("shown") != std::string::npos; }, 20s))
        << output() << sway_.log();
    const std::string move =
        "swaymsg -s '" + sway_.swaysock() +
        "' '[title=\"^Tumblewick$\"] border none, move position 0 0' >/dev/null";
    ASSERT_EQ(std::system(move.c_str()), 0) << "swaymsg could not move the window";
    // The user's pointer: a virtual one of the test's own.
    setenv("WAYLAND_DISPLAY", sway_.wayland_display().c_str(), 1);
    user_ = platform::make_input_backend();
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(user_->wayland_native()) << user_->unavailable_reason();
  }

  std::string output() const { return slurp(folder_.path() / "program.txt"); }
  std::string saved() const { return slurp(folder_.path() / "my_first_script.json"); }
  // How many times the window's status line has shown `text`.
  std::size_t status_shown(const std::string& text) const {
    const std::string line = "status " + text + "\n";
    const std::string all = output();
    std::size_t count = 0;
    for (auto at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++count;
    return count;
  }

  // Whether sway shows a full-screen view with the focus and no other client's
  // window is up: the pick overlay, ready for the drag.
  bool overlay_up() const {
    const std::string command = "swaymsg -r -s '" + sway_.swaysock() + "' -t get_tree";
    std::string tree;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) tree.append(buffer, n);
      pclose(pipe);
    }
    std::function<bool(const QJsonObject&)> found = [&](const QJsonObject& node) {
      if (node.value("fullscreen_mode").toInt() == 1 && node.value("focused").toBool()) return true;
      for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
          if (found(child.toObject())) return true;
      return false;
    };
    return found(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object());
  }

  // Presses Pick Location, then clicks (x, y) until the overlay has taken the
  // click (clicks on the bare desktop do nothing); whether a step was saved.
  bool pick(int x, int y) {
    user_->injector().click(pick_button_x, pick_button_y, platform::left_button);
    const fs::path script = folder_.path() / "my_first_script.json";
    return eventually(
        [&] {
          user_->injector().click(x, y, platform::left_button);
          return slurp(script).find("\"x\": " + std::to_string(x)) != std::string::npos;
        },
        20s);
  }

  // Presses Add Random Area, then drags on the overlay from `from` to `to`
  // through a point between them; whether the status line reported the step.
  bool pick_area(std::pair<int, int> from, std::pair<int, int> to) {
    const std::size_t added = status_shown("Added random-area click.");
    pointer_.move_to(pick_area_button_x, pick_area_button_y);
    pointer_.press();
    pointer_.release();
    if (!eventually([&] { return overlay_up(); }, 20s)) return false;
    pointer_.move_to(from.first, from.second);
    pointer_.press();
    pointer_.move_to((from.first + to.first) / 2, to.second);
    pointer_.move_to(to.first, to.second);
    pointer_.release();
    return eventually([&] { return status_shown("Added random-area click.") > added; }, 20s);
  }

  HeadlessSway sway_{floating_window};
  // The user's keyboard and mouse. The keyboard is there before the window
  // comes up: the headless seat has none of its own, and a window that gets
  // the keyboard only later takes a moment to let its fields have keys.
  TestKeyboard keyboard_{sway_.wayland_display()};
  TestPointer pointer_{sway_.wayland_display(), 1280, 1024};
  test::WorkFolder folder_{"tumblewick-wayland-window", test::WorkFolder::Enter::no};
  std::unique_ptr<Child> program_;
  std::unique_ptr<platform::InputBackend> user_;
};

TEST_F(WindowOnSway, PickLocationAddsAStepAtThePointClickedOnTheOverlay) {
  ASSERT_TRUE(pick(900, 700)) << output();
  const std::string saved = slurp(folder_.path() / "my_first_script.json");
  EXPECT_NE(saved.find("\"x\": 900"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"y\": 700"), std::string::npos) << saved;
}

TEST_F(WindowOnSway, ThePlayHotkeyPlaysIntoTheNativeWindowThatHasTheFocus) {
  ASSERT_TRUE(pick(900, 700)) << output();
  // The native window comes up full screen and takes the focus; F9 goes to
  // sway, which starts the playback, whose click the window gets.
  NativeWindow window(sway_, folder_.path());
  ASSERT_TRUE(window.ready()) << window.output();
  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(1)) << window.output() << output();
  EXPECT_EQ(window.presses().front(), (Press{900, 700, "left", "none"}));
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
}

// Each drag becomes a left-click step whose area has the drag's corners in
// order, as whole logical pixels, and the playback clicks inside each area:
// in the one-point area, at that very point.
TEST_F(WindowOnSway, AddRandomAreaAddsTheAreaDraggedOnTheOverlayAndPlaybackClicksInIt) {
  struct Drag {
    std::pair<int, int> from, to;
    int x0, y0, x1, y1;  // the area saved
    int x, y;            // its centre, rounded down
  };
  const Drag drags[] = {
      {{900, 700}, {1101, 801}, 900, 700, 1101, 801, 1000, 750},
      // From the last pixel of the output, up and to the left.
      {{1279, 1023}, {700, 300}, 700, 300, 1279, 1023, 989, 661},
      {{640, 512}, {640, 512}, 640, 512, 640, 512, 640, 512},  // a click without a move
  };
  for (const Drag& d : drags) ASSERT_TRUE(pick_area(d.from, d.to)) << output() << saved();
  const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(saved())).array();
  ASSERT_EQ(steps.size(), qsizetype(std::size(drags))) << saved();
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const Drag& d = drags[i];
    const QJsonObject step = steps[i].toObject();
    const QJsonObject area = step.value("area").toObject();
    SCOPED_TRACE("drag " + std::to_string(i));
    EXPECT_EQ(step.keys().size(), 6) << saved();
    EXPECT_EQ(step.value("x").toInt(-1), d.x);
    EXPECT_EQ(step.value("y").toInt(-1), d.y);
    EXPECT_EQ(step.value("button").toString(), "Button.left");
    EXPECT_EQ(step.value("action_type").toString(), "Left Click");
    EXPECT_EQ(step.value("delay_before_this_click").toDouble(), 0.5);
    EXPECT_EQ(area.value("x0").toInt(-1), d.x0);
    EXPECT_EQ(area.value("y0").toInt(-1), d.y0);
    EXPECT_EQ(area.value("x1").toInt(-1), d.x1);
    EXPECT_EQ(area.value("y1").toInt(-1), d.y1);
  }

  NativeWindow window(sway_, folder_.path());
  ASSERT_TRUE(window.ready()) << window.output();
  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(std::size(drags))) << window.output() << output();
  const std::vector<Press> presses = window.presses();
  for (std::size_t i = 0; i < std::size(drags); ++i) {
    const Drag& d = drags[i];
    SCOPED_TRACE("drag " + std::to_string(i));
    EXPECT_GE(presses[i].x, d.x0);
    EXPECT_LE(presses[i].x, d.x1);
    EXPECT_GE(presses[i].y, d.y0);
    EXPECT_LE(presses[i].y, d.y1);
    EXPECT_EQ(presses[i].button, "left");
  }
}

// F9 reaches sway, not the native window that has the focus: the first press
// starts an endless playback, the second stops it, and no click comes after
// the stop.
TEST_F(WindowOnSway, ThePlayHotkeyStartsAndStopsAPlaybackInTheNativeWindowThatHasTheFocus) {
  ASSERT_TRUE(pick(900, 700)) << output();
  // Repeat: 0, plays until stopped.
  pointer_.move_to(repeat_entry_x, repeat_entry_y);
  pointer_.press();
  pointer_.release();
  for (uint32_t key : {KEY_END, KEY_BACKSPACE, KEY_0}) keyboard_.tap(key);
  NativeWindow window(sway_, folder_.path());
  ASSERT_TRUE(window.ready()) << window.output();

  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(2, 30s)) << window.output() << output();
  EXPECT_EQ(status_shown("Playing run 1 (infinite - press Stop to end)"), 1u) << output();
  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(eventually([&] { return status_shown("Playback finished!") == 1; }, 20s)) << output();
  // A click of the test's own after the reported stop is the last press the
  // window gets: every one before it came from the playback.
  pointer_.move_to(10, 20);
  pointer_.press();
  pointer_.release();
  ASSERT_TRUE(eventually(
      [&] {
        const auto presses = window.presses();
        return !presses.empty() && presses.back() == Press{10, 20, "left", "none"};
      },
      20s))
      << window.output();
  const std::vector<Press> presses = window.presses();
  for (std::size_t i = 0; i + 1 < presses.size(); ++i)
    EXPECT_EQ(presses[i], (Press{900, 700, "left", "none"})) << i;
  EXPECT_EQ(status_shown("Starting in 3 seconds..."), 1u) << output();
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
}

}  // namespace
