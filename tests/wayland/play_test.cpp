// The program on a headless wlroots compositor with no X display: it plays
// scripts into a native Wayland window, pixel-exact, with the modifiers held.

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/work_folder.h"
#include "test_keyboard.h"
#include "test_pointer.h"

namespace {

using namespace wayland_test;

class OnSway : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sway_ = new HeadlessSway(); }
  static void TearDownTestSuite() {
    delete sway_;
    sway_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(sway_->error().empty()) << sway_->error(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
  }
  std::unique_ptr<Child> tumblewick(std::vector<std::string> args,
                                    std::vector<std::string> env = {}) {
    args.insert(args.begin(), TUMBLEWICK_BINARY_DIR "/tumblewick");
    return std::make_unique<Child>(args, sway_->client_env(env), folder_ / "tumblewick.txt",
                                   folder_);
  }
  std::string program_output() const { return slurp(folder_ / "tumblewick.txt"); }

  static inline HeadlessSway* sway_ = nullptr;
  test::WorkFolder work_{"tumblewick-wayland-test", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
};

TEST_F(OnSway, PlayClicksTheNativeWindowAtEveryStepWithItsButtonAndModifier) {
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  const ActionsPlayed played = every_action_played();
  write("script.json", played.script);
  auto run = tumblewick({"play", "script.json"});
  EXPECT_EQ(run->wait_exit(60s), 0) << program_output();
  ASSERT_TRUE(window.wait_for_presses(played.expected.size()))
      << window.output() << program_output();
  EXPECT_EQ(window.presses(), played.expected) << program_output();
}

TEST_F(OnSway, F9ThroughSwayStopsAPlaybackInTheFocusedNativeWindowAndIsUnboundAfter) {
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  TestKeyboard keyboard(sway_->wayland_display());
  write("loop.json",
        R"([{"x": 400, "y": 300, "action_type": "Shift Click", "delay_before_this_click": 0.05}])");
  auto run = tumblewick({"play", "loop.json", "--repeat", "0"}, {"SWAYSOCK=" + sway_->swaysock()});
  ASSERT_TRUE(window.wait_for_presses(2, 30s)) << program_output() << window.output();
  keyboard.tap(KEY_F9);
  EXPECT_EQ(run->wait_exit(20s), 0) << program_output();
  EXPECT_EQ(program_output().find("will not work"), std::string::npos) << program_output();
  // sway kept the key from the focused window while it was bound...
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
  for (const Press& press : window.presses()) EXPECT_EQ(press, (Press{400, 300, "left", "shift"}));
  // ...and the binding went with the program.
  keyboard.tap(KEY_F9);
  EXPECT_TRUE(eventually([&] { return window.output().find("key F9") != std::string::npos; }, 20s))
      << window.output();
}

TEST_F(OnSway, WithoutSwaysIpcThePlaybackSaysHotkeysAreNotAvailableAndStillPlays) {
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  write("one.json",
        R"([{"x": 10, "y": 20, "action_type": "Right Click", "delay_before_this_click": 0}])");
  auto run = tumblewick({"play", "one.json"});
  EXPECT_EQ(run->wait_exit(30s), 0) << program_output();
  EXPECT_NE(program_output().find("Hotkeys are not available on this desktop"), std::string::npos)
      << program_output();
  ASSERT_TRUE(window.wait_for_presses(1)) << window.output();
  EXPECT_EQ(window.presses().back(), (Press{10, 20, "right", "none"}));
}

// Two outputs side by side, of different sizes, with a native window full
// screen on each: no pixel of either lies beyond the other's reach.
class OnTwoSwayOutputs : public OnSway {
protected:
  static void SetUpTestSuite() { sway_ = new HeadlessSway({}, {"1280x1024", "800x600"}); }
};

TEST_F(OnTwoSwayOutputs, PlayClicksEachOutputPixelExactFromItsFirstPixelToItsLast) {
  NativeWindow window(sway_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_, true);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  struct Step {
    const char* action;
    Press press;
  };
  const Step steps[] = {
      {"Left Click", {0, 0, "left", "none"}},      {"Right Click", {1279, 1023, "right", "none"}},
      {"Left Click", {1280, 0, "left", "none"}},   {"Shift Click", {2079, 599, "left", "shift"}},
      {"Left Click", {1279, 0, "left", "none"}},   {"Ctrl Click", {1280, 599, "left", "ctrl"}},
      {"Left Click", {1700, 300, "left", "none"}}, {"Alt Click", {0, 1023, "left", "alt"}},
      {"Right Click", {2079, 0, "right", "none"}},
  };
  std::string script = "[";
  std::vector<Press> expected;
  for (const Step& s : steps) {
    if (script.size() > 1) script += ",\n";
    script += R"({"x": )" + std::to_string(s.press.x) + R"(, "y": )" + std::to_string(s.press.y) +
              R"(, "action_type": ")" + s.action + R"(", "delay_before_this_click": 0.05})";
    expected.push_back(s.press);
  }
  write("script.json", script + "]");
  auto run = tumblewick({"play", "script.json"});
  EXPECT_EQ(run->wait_exit(60s), 0) << program_output();
  ASSERT_TRUE(window.wait_for_presses(expected.size())) << window.output() << program_output();
  EXPECT_EQ(window.presses(), expected) << program_output();
}

// Below the smaller output lies a part of the outputs' joint extent that is
// on neither: sway would move the pointer to the nearest edge and click there.
TEST_F(OnTwoSwayOutputs, APointOffBothOutputsIsNeverClicked) {
  TestPointer pointer(sway_->wayland_display(), 2080, 1024);
  NativeWindow window(sway_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_, true);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  write("script.json",
        R"([{"x": 1300, "y": 10, "action_type": "Left Click", "delay_before_this_click": 0},
            {"x": 1500, "y": 600, "action_type": "Left Click", "delay_before_this_click": 0}])");
  auto run = tumblewick({"play", "script.json"});
  EXPECT_NE(run->wait_exit(60s), 0) << program_output();
  EXPECT_NE(program_output().find("(1500, 600)"), std::string::npos) << program_output();
  // The injector itself refuses it too, whoever asks.
  setenv("WAYLAND_DISPLAY", sway_->wayland_display().c_str(), 1);
  auto backend = platform::make_input_backend();
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_TRUE(backend->wayland_native()) << backend->unavailable_reason();
  EXPECT_THROW(backend->injector().click(1500, 600, platform::left_button), platform::InputError);
  // A click of the test's own comes next, with nothing between.
  pointer.move({2079, 599});
  pointer.button(BTN_RIGHT, true);
  pointer.button(BTN_RIGHT, false);
  ASSERT_TRUE(window.wait_for_presses(2)) << window.output() << program_output();
  EXPECT_EQ(window.presses(),
            (std::vector<Press>{{1300, 10, "left", "none"}, {2079, 599, "right", "none"}}));
}

// The window binds its hotkeys in sway; however the program ends, save a kill
// that no process can see, the keys are free again for the focused window.
TEST(SwayBindings, GoWithTheWindowWhenItClosesOrIsToldToEnd) {
  HeadlessSway sway;
  ASSERT_TRUE(sway.error().empty()) << sway.error();
  test::WorkFolder work("tumblewick-wayland-bindings", test::WorkFolder::Enter::no);
  const fs::path& folder = work.path();
  TestKeyboard keyboard(sway.wayland_display());
  struct Case {
    const char* how;
    int signal_sent;  // 0: the window is closed
    int status;       // as Child::wait_exit gives it
    bool f9_free;
  };
  const Case cases[] = {
      {"closed", 0, 0, true},
      {"SIGTERM", SIGTERM, 143, true},
      {"SIGINT", SIGINT, 130, true},
      // The check can fail: after a kill the binding stays, and sway keeps F9.
      {"SIGKILL", SIGKILL, 128 + SIGKILL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const fs::path run = folder / c.how;  // each run's reports of its own
    fs::create_directory(run);
    const fs::path log = run / "program.txt";
    Child program({TUMBLEWICK_BINARY_DIR "/tumblewick"},
                  sway.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "SWAYSOCK=" + sway.swaysock()}),
                  log, run);
    // The hotkeys are bound before the window is first painted.
    ASSERT_TRUE(eventually([&] { return slurp(log).find("shown") != std::string::npos; }, 20s))
        << slurp(log);
    if (c.signal_sent) {
      program.signal(c.signal_sent);
    } else {
      const std::string close = "swaymsg -s '" + sway.swaysock() +
                                "' '[title=\"^Tumblewick$\"] kill' >/dev/null";
      // The first paint can come before sway has mapped the window.
      ASSERT_TRUE(eventually([&] { return std::system(close.c_str()) == 0; }, 20s));
    }
    EXPECT_EQ(program.wait_exit(20s), c.status) << slurp(log);
    NativeWindow window(sway, run);
    ASSERT_TRUE(window.ready()) << window.output();
    // F10 is bound by no one: once it has come, so has F9, if sway let it by.
    keyboard.tap(KEY_F9);
    keyboard.tap(KEY_F10);
    ASSERT_TRUE(
        eventually([&] { return window.output().find("key F10") != std::string::npos; }, 20s))
        << window.output();
    EXPECT_EQ(window.output().find("key F9") != std::string::npos, c.f9_free) << window.output();
  }
}

}  // namespace
