// The program on a headless wlroots compositor with no X display: it plays
// scripts into a native Wayland window, pixel-exact, with the modifiers held.

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "support/work_folder.h"
#include "test_keyboard.h"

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

}  // namespace
