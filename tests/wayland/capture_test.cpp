// The capture layer on a headless sway of each test's own, for what changes
// the compositor under it: the wheel passed on and reported notch by notch,
// an output plugged in during a capture, and the compositor going away under
// a recording.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdlib>
#include <mutex>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/overlay_picks.h"
#include "support/work_folder.h"
#include "test_keyboard.h"
#include "test_pointer.h"

namespace {

using namespace wayland_test;

// An output plugged in later lies to the right of the first.
constexpr const char* capture_config = "output HEADLESS-2 resolution 1280x1024 position 1280 0\n";

// What the capture reported, as the listener's thread hands it over.
struct Reported {
  struct Notch {
    int x, y;
    platform::ScrollDirection direction;
    friend bool operator==(const Notch&, const Notch&) = default;
  };
  std::mutex mutex;
  std::vector<platform::ScreenPoint> presses;
  std::vector<Notch> notches;

  std::size_t press_count() {
    std::lock_guard lock(mutex);
    return presses.size();
  }
  std::vector<Notch> notches_now() {
    std::lock_guard lock(mutex);
    return notches;
  }
};

class CaptureOnSway : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(sway_.error().empty()) << sway_.error(); }

  // The program's capture, in this process, as a recording starts it.
  std::unique_ptr<platform::Listener> capture(Reported& reported) {
    setenv("WAYLAND_DISPLAY", sway_.wayland_display().c_str(), 1);
    backend_ = platform::make_input_backend();
    std::unique_ptr<platform::Listener> listener;
    if (backend_->recording_reach() == platform::RecordingReach::clicks)
      listener = backend_->listen_mouse(
          {[&reported](int x, int y, platform::MouseButton, bool pressed, double) {
             std::lock_guard lock(reported.mutex);
             if (pressed) reported.presses.push_back({x, y});
             return platform::Listen::go_on;
           },
           {},
           [&reported](int x, int y, platform::ScrollDirection direction, double) {
             std::lock_guard lock(reported.mutex);
             reported.notches.push_back({x, y, direction});
             return platform::Listen::go_on;
           }});
    unsetenv("WAYLAND_DISPLAY");
    return listener;
  }

  // Moves the pointer to and fro until the window says it left: the capture
  // lies over it then.
  static bool wait_until_covered(TestPointer& pointer, const NativeWindow& window) {
    int step = 0;
    return eventually(
        [&] {
          pointer.move({640 + (++step % 2), 512});
          return window.output().find("leave") != std::string::npos;
        },
        20s);
  }

  HeadlessSway sway_{capture_config};
  test::WorkFolder work_{"tumblewick-wayland-capture", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
  std::unique_ptr<platform::InputBackend> backend_;
};

std::size_t count_of(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
    ++count;
  return count;
}

TEST_F(CaptureOnSway, AWheelTurnReachesTheWindowBeneathAndIsReportedNotchByNotch) {
  NativeWindow window(sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_.log();
  // The pointer is over the window before the capture comes over it.
  TestPointer pointer(sway_.wayland_display(), 1280, 1024);
  pointer.move({640, 512});
  Reported reported;
  auto listener = capture(reported);
  ASSERT_TRUE(listener) << backend_->unavailable_reason();
  ASSERT_TRUE(wait_until_covered(pointer, window)) << window.output();

  using platform::ScrollDirection;
  struct Turn {
    int x, y;
    uint32_t axis;
    int notches;
    ScrollDirection direction;
    const char* line;  // what the window says for each notch
  };
  const Turn turns[] = {
      {200, 300, WL_POINTER_AXIS_VERTICAL_SCROLL, 2, ScrollDirection::down, "wheel 200 300 down"},
      {0, 0, WL_POINTER_AXIS_VERTICAL_SCROLL, -1, ScrollDirection::up, "wheel 0 0 up"},
      {1279, 1023, WL_POINTER_AXIS_HORIZONTAL_SCROLL, 1, ScrollDirection::right,
       "wheel 1279 1023 right"},
      {640, 512, WL_POINTER_AXIS_HORIZONTAL_SCROLL, -3, ScrollDirection::left,
       "wheel 640 512 left"},
  };
  std::vector<Reported::Notch> expected;
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.line);
    pointer.move({t.x, t.y});
    pointer.wheel(t.axis, t.notches);
    const std::size_t count = static_cast<std::size_t>(std::abs(t.notches));
    EXPECT_TRUE(eventually([&] { return count_of(window.output(), t.line) == count; }, 20s))
        << window.output();
    for (std::size_t n = 0; n < count; ++n) expected.push_back({t.x, t.y, t.direction});
    EXPECT_TRUE(eventually([&] { return reported.notches_now().size() >= expected.size(); }, 20s));
  }
  EXPECT_EQ(reported.notches_now(), expected);
  EXPECT_EQ(window.presses().size(), 0u) << "a wheel turn made a press";
}

TEST_F(CaptureOnSway, AnOutputPluggedInOrEnabledDuringTheCaptureGetsItsLayer) {
  Reported reported;
  auto listener = capture(reported);
  ASSERT_TRUE(listener) << backend_->unavailable_reason();
  const std::string create = "swaymsg -s '" + sway_.swaysock() + "' create_output >/dev/null 2>&1";
  ASSERT_EQ(std::system(create.c_str()), 0);
  TestPointer pointer(sway_.wayland_display(), 2560, 1024);
  // The virtual pointer's positions span the desktop's box: while the second
  // output is off, sway 1.10 on shrinks it to the first, 1.7 keeps both.
  TestPointer one_output(sway_.wayland_display(), 1280, 1024);
  // Until its layer is there, a click on the new output reaches the bare
  // desktop and nothing reports it.
  auto reported_at = [&](platform::ScreenPoint at, std::vector<TestPointer*> pointers) {
    const std::size_t before = reported.press_count();
    return eventually(
        [&] {
          for (TestPointer* pointer : pointers) {
            pointer->move({at.x, at.y});
            pointer->press();
            pointer->release();
            std::lock_guard lock(reported.mutex);
            if (reported.presses.size() > before && reported.presses.back() == at) return true;
          }
          return false;
        },
        20s);
  };
  EXPECT_TRUE(reported_at({1280 + 200, 300}, {&pointer})) << sway_.log();
  const std::string output = "swaymsg -s '" + sway_.swaysock() + "' output HEADLESS-2 ";
  ASSERT_EQ(std::system((output + "disable >/dev/null").c_str()), 0);
  EXPECT_TRUE(reported_at({100, 100}, {&pointer, &one_output}));
  ASSERT_EQ(std::system((output + "enable >/dev/null").c_str()), 0);
  EXPECT_TRUE(reported_at({1280 + 300, 400}, {&pointer})) << sway_.log();
}

// The recording stops with the clicks it had, saved, and says why.
TEST_F(CaptureOnSway, ARecordingWhoseCompositorGoesAwayStopsAndKeepsItsClicks) {
  NativeWindow window(sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_.log();
  const fs::path saved = folder_ / "lost.json";
  auto recorder = std::make_unique<Child>(
      std::vector<std::string>{TUMBLEWICK_BINARY_DIR "/tumblewick", "record", saved.string()},
      sway_.client_env({"SWAYSOCK=" + sway_.swaysock()}), folder_ / "recorder.txt", folder_);
  auto said = [&] { return slurp(folder_ / "recorder.txt"); };
  {
    TestPointer pointer(sway_.wayland_display(), 1280, 1024);
    ASSERT_TRUE(wait_until_covered(pointer, window)) << said() << window.output();
    const platform::ScreenPoint points[] = {{100, 100}, {300, 400}, {900, 700}};
    for (std::size_t i = 0; i < std::size(points); ++i) {
      pointer.move({points[i].x, points[i].y});
      pointer.press();
      pointer.release();
      ASSERT_TRUE(window.wait_for_presses(i + 1)) << window.output() << said();
    }
  }
  sway_.end();
  EXPECT_EQ(recorder->wait_exit(20s), 1) << said();
  EXPECT_NE(said().find("The Wayland compositor went away"), std::string::npos) << said();
  const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(slurp(saved))).array();
  ASSERT_EQ(steps.size(), 3) << slurp(saved) << said();
  EXPECT_EQ(steps[2]["x"].toInt(), 900);
  EXPECT_EQ(steps[2]["y"].toInt(), 700);
}

// The window's recording keeps its clicks when the compositor goes away,
// which ends the window's process.
TEST_F(CaptureOnSway, TheWindowsRecordingIsSavedWhenTheCompositorGoesAway) {
  TestKeyboard keyboard(sway_.wayland_display());
  Child program({TUMBLEWICK_BINARY_DIR "/tumblewick"},
                sway_.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "SWAYSOCK=" + sway_.swaysock()}),
                folder_ / "program.txt", folder_);
  auto said = [&] { return slurp(folder_ / "program.txt"); };
  // The hotkeys are bound before the window is first painted.
  ASSERT_TRUE(eventually([&] { return said().find("shown") != std::string::npos; }, 20s))
      << said() << sway_.log();
  NativeWindow window(sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_.log();
  keyboard.tap(KEY_F6);
  const platform::ScreenPoint points[] = {{100, 100}, {300, 400}, {900, 700}};
  {
    TestPointer pointer(sway_.wayland_display(), 1280, 1024);
    ASSERT_TRUE(wait_until_covered(pointer, window)) << said() << window.output();
    // Each press is recorded before it is passed on to the window.
    for (std::size_t i = 0; i < std::size(points); ++i) {
      pointer.move({points[i].x, points[i].y});
      pointer.press();
      pointer.release();
      ASSERT_TRUE(window.wait_for_presses(i + 1)) << window.output() << said();
    }
  }
  sway_.end();
  EXPECT_NE(program.wait_exit(20s), 0) << said();
  const fs::path saved = folder_ / "my_first_script.json";
  const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(slurp(saved))).array();
  ASSERT_EQ(steps.size(), 3) << slurp(saved) << said();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i]["x"].toInt(), points[i].x);
    EXPECT_EQ(steps[i]["y"].toInt(), points[i].y);
  }
}

// Stop Recording clicked through the capture: its click is passed on once, at
// its release, so the recording stops and does not start again, and the
// script keeps the clicks before it but not that one.
TEST_F(CaptureOnSway, StopRecordingClickedThroughTheCaptureStopsAndKeepsNotItsOwnClick) {
  // The keyboard is there before the window, which takes a moment to let a
  // late keyboard in.
  TestKeyboard keyboard(sway_.wayland_display());
  TestPointer pointer(sway_.wayland_display(), 1280, 1024);
  const std::string floating = "swaymsg -s '" + sway_.swaysock() +
                               "' 'for_window [title=\"^Tumblewick$\"] floating enable' >/dev/null";
  ASSERT_EQ(std::system(floating.c_str()), 0);
  Child program({TUMBLEWICK_BINARY_DIR "/tumblewick"},
                sway_.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "TUMBLEWICK_REPORT_WINDOW=1",
                                  "SWAYSOCK=" + sway_.swaysock()}),
                folder_ / "program.txt", folder_);
  auto output = [&] { return slurp(folder_ / "program.txt"); };
  ASSERT_TRUE(eventually([&] { return output().find("shown") != std::string::npos; }, 20s))
      << output() << sway_.log();
  const std::string move = "swaymsg -s '" + sway_.swaysock() +
                           "' '[title=\"^Tumblewick$\"] border none, move position 0 0' >/dev/null";
  ASSERT_TRUE(eventually([&] { return std::system(move.c_str()) == 0; }, 20s));
  const fs::path script = folder_ / "my_first_script.json";
  test::PickingUser user(pointer, output, script);
  ASSERT_TRUE(user.find_window()) << output();
  const test::Point button = user.centre_of("record_button");

  // Record, with the pointer resting on the window: the layer coming over it
  // makes the window say it left.
  const std::size_t before = output().size();
  pointer.click(button);
  int step = 0;
  ASSERT_TRUE(eventually(
      [&] {
        pointer.move({button.x + (++step % 2), button.y});
        return output().find("left window", before) != std::string::npos;
      },
      20s))
      << output();
  ASSERT_NE(output().find("status Recording clicks (Wayland)", before), std::string::npos)
      << output();
  const test::Point clicks[] = {{1000, 800}, {1100, 900}};  // on the bare desktop
  for (const test::Point at : clicks) pointer.click(at);
  pointer.click(button);

  ASSERT_TRUE(eventually(
      [&] { return output().find("status Stopped. 2 clicks recorded.") != std::string::npos; },
      20s))
      << output();
  // The status comes before the file is written.
  ASSERT_TRUE(eventually([&] { return user.saved_steps().size() >= 2; }, 20s)) << slurp(script);
  const std::vector<std::vector<std::int64_t>> saved = user.saved_steps();
  ASSERT_EQ(saved.size(), 2u) << slurp(script);
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(saved[i][0], clicks[i].x);
    EXPECT_EQ(saved[i][1], clicks[i].y);
  }
  // A click passed on twice would have started a new recording.
  const test::ProgramReport report(output());
  EXPECT_EQ(report.statuses.back(), "Stopped. 2 clicks recorded.") << output();
}

}  // namespace
