// The program on a headless GNOME Shell through its extension, as a user
// meets it: `tumblewick record` takes down the clicks made in a native
// window with their points, modifiers and gaps, F6 and F9 reach it through
// the Shell, a hand on the mouse stops a playback, and a playback lands
// exactly on two monitors with no PipeWire running.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gnome_shell/shell_fixture.h"
#include "support/work_folder.h"
#include "wayland/recorded_clicks.h"

namespace {

using namespace shell_test;

// The user's hand: the pointer placed through the extension, the buttons
// and keys through the harness's remote control session.
class ShellHand final : public UserHand {
public:
  explicit ShellHand(HeadlessShell& shell) : shell_(shell) {}
  void move(int x, int y) override { shell_.place(x, y); }
  PressTime click(int x, int y, uint32_t code) override {
    shell_.place(x, y);
    PressTime pressed;
    pressed.sent = monotonic_seconds();
    shell_.button(static_cast<int>(code), true);  // a round trip: the Shell has taken it
    pressed.taken = monotonic_seconds();
    // A hand holds a click for tens of milliseconds, and lifts the finger
    // as long before the next: the extension reads the buttons every 5 ms
    // and sees no press or gap shorter than that.
    std::this_thread::sleep_for(30ms);
    shell_.button(static_cast<int>(code), false);
    std::this_thread::sleep_for(30ms);
    return pressed;
  }
  void hold(uint32_t key, bool down) override { shell_.key(keysym(key), down); }

private:
  static unsigned keysym(uint32_t key) {
    switch (key) {
      case KEY_LEFTSHIFT: return key_shift;
      case KEY_LEFTCTRL: return key_ctrl;
      default: return 0xffe9;  // Alt_L
    }
  }
  HeadlessShell& shell_;
};

class ProgramOnShell : public WithExtension {
protected:
  std::unique_ptr<Child> tumblewick(std::vector<std::string> args) {
    args.insert(args.begin(), TUMBLEWICK_BINARY_DIR "/tumblewick");
    return std::make_unique<Child>(args, shell_->client_env(), folder_.path() / "tumblewick.txt",
                                   folder_.path());
  }
  std::string program_output() const { return slurp(folder_.path() / "tumblewick.txt"); }
  // A fresh window (on the first monitor, or on each) that has taken a click
  // where it was made. GNOME Shell gives a window that comes without an
  // activation token no focus, only a notice that it is ready; a click
  // into it gives it the focus, as the user would.
  std::unique_ptr<NativeWindow> window(bool every_screen = false) {
    std::atomic<bool> started{false}, done{false};
    fs::path out;
    std::thread clicker([&] {
      ShellHand hand(*shell_);
      while (!started) std::this_thread::yield();
      eventually(
          [&] {
            if (done || slurp(out).find("ready") != std::string::npos) return true;
            hand.click(20, 30, BTN_LEFT);
            return false;
          },
          30s);
    });
    auto made = std::make_unique<NativeWindow>(
        folder_.path(),
        [&](const std::vector<std::string>& argv, const fs::path& log) {
          auto child = std::make_unique<Child>(
              argv, shell_->client_env({"QT_QPA_PLATFORM=wayland"}), log);
          out = log;
          started = true;
          return child;
        },
        every_screen);
    done = true;
    clicker.join();
    if (!made->ready()) return made;
    ShellHand hand(*shell_);
    eventually(
        [&] {
          const std::size_t before = made->presses().size();
          hand.click(20, 30, BTN_LEFT);
          return made->wait_for_presses(before + 1, 2s) &&
                 made->presses().back() == Press{20, 30, "left", "none"};
        },
        20s);
    return made;
  }

  test::WorkFolder folder_{"tumblewick-shell-test", test::WorkFolder::Enter::no};
};

TEST_F(ProgramOnShell, RecordTakesDownEachClickWithItsPointModifiersAndGapStoppedByF6) {
  auto native = window();
  ASSERT_TRUE(native->ready()) << native->output() << shell_->log();
  std::vector<UserClick> clicks = twenty_clicks();
  clicks.resize(10);  // left, right, Shift, Ctrl, Alt, a double click and more
  EXPECT_EQ(shell_->indicator_shown(), std::optional(false));
  auto recorder = tumblewick({"record", "recorded.json"});
  // The program's own connection, then the F6 hotkey's and the presses'.
  ASSERT_TRUE(eventually([&] { return shell_->bus_connections_of(recorder->pid()) >= 3; }, 20s))
      << program_output();
  // The top bar shows that clicks are taken down, for as long as they are.
  EXPECT_TRUE(eventually([&] { return shell_->indicator_shown() == std::optional(true); }, 5s))
      << program_output();
  ShellHand hand(*shell_);
  const std::size_t before = native->presses().size();
  const std::vector<PressTime> times = click_each(hand, *native, clicks);
  ASSERT_EQ(times.size(), clicks.size()) << native->output();
  // F6, through the Shell, stops the recording.
  shell_->key(key_f6, true);
  shell_->key(key_f6, false);
  EXPECT_EQ(recorder->wait_exit(20s), 0) << program_output();
  EXPECT_TRUE(eventually([&] { return shell_->indicator_shown() == std::optional(false); }, 5s));
  const std::vector<Press> got = native->presses();
  EXPECT_EQ(std::vector<Press>(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()),
            expected_presses(clicks));
  expect_recorded(slurp(folder_.path() / "recorded.json"), clicks, times);
}

std::string slow_script(int steps) {
  std::string script = "[";
  for (int i = 0; i < steps; ++i)
    script += std::string(i ? ",\n" : "") + R"({"x": )" + std::to_string(100 + 10 * i) +
              R"(, "y": 300, "action_type": "Left Click", "delay_before_this_click": 0.3})";
  return script + "]";
}

// A playback of 30 clicks 0.3 s apart, stopped after its second click by
// what the case does; the presses that reached the window.
struct StopCase {
  const char* name;
  std::vector<std::string> options;
  std::function<void(HeadlessShell&)> stop;
};

TEST_F(ProgramOnShell, APlaybackStopsOnF9AndOnAHandMovingTheMouse) {
  auto native = window();
  ASSERT_TRUE(native->ready()) << native->output() << shell_->log();
  const StopCase cases[] = {{"F9",
                             {},
                             [](HeadlessShell& shell) {
                               shell.key(key_f9, true);
                               shell.key(key_f9, false);
                             }},
                            {"the mouse moved", {"--stop-on-mouse-move"}, [](HeadlessShell& shell) {
                               shell.move_by(40, 40);
                             }}};
  std::ofstream(folder_.path() / "slow.json") << slow_script(30);
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = native->presses().size();
    std::vector<std::string> args{"play"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("slow.json");
    auto player = tumblewick(args);
    ASSERT_TRUE(native->wait_for_presses(before + 2)) << program_output();
    c.stop(*shell_);
    EXPECT_TRUE(eventually([&] { return !player->running(); }, 20s)) << program_output();
    EXPECT_LT(native->presses().size(), before + 30) << program_output();
  }
}

// Without PipeWire mutter makes no streams to place the pointer on, and
// relative steps cannot reach every point of this layout; the extension
// places it exactly.
TEST_F(ProgramOnShell, PlaybackLandsExactlyOnBothMonitors) {
  auto native = window(true);
  ASSERT_TRUE(native->ready()) << native->output() << shell_->log();
  const std::vector<std::tuple<const char*, int, int>> steps = {
      {"Left Click", 1280, 0},    {"Right Click", 2303, 767}, {"Left Click", 1279, 1023},
      {"Shift Click", 1500, 300}, {"Left Click", 0, 0},       {"Left Click", 1281, 2},
      {"Ctrl Click", 640, 512},   {"Left Click", 1279, 0}};
  std::string script = "[";
  std::vector<Press> expected;
  for (const auto& [action, x, y] : steps) {
    script += std::string(script.size() > 1 ? ",\n" : "") + R"({"x": )" + std::to_string(x) +
              R"(, "y": )" + std::to_string(y) + R"(, "action_type": ")" + action +
              R"(", "delay_before_this_click": 0.05})";
    const std::string a = action;
    expected.push_back({x, y, a == "Right Click" ? "right" : "left",
                        a == "Shift Click"  ? "shift"
                        : a == "Ctrl Click" ? "ctrl"
                                            : "none"});
  }
  std::ofstream(folder_.path() / "two.json") << script << "]";
  const std::size_t before = native->presses().size();
  auto player = tumblewick({"play", "two.json"});
  EXPECT_EQ(player->wait_exit(60s), 0) << program_output();
  ASSERT_TRUE(native->wait_for_presses(before + expected.size())) << native->output();
  const std::vector<Press> got = native->presses();
  EXPECT_EQ(std::vector<Press>(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()),
            expected)
      << program_output();
}

}  // namespace
