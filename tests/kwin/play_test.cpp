// The program on a headless KWin with no X display: it plays scripts into a
// native Wayland window, pixel-exact, with the buttons and modifiers of each
// step.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "kwin/headless_kwin.h"
#include "support/injected_actions.h"

namespace {

using namespace kwin_test;

template <DesktopEntry entry>
class OnKwin : public ::testing::Test {
protected:
  static void SetUpTestSuite() { kwin_ = new HeadlessKwin(entry); }
  static void TearDownTestSuite() {
    delete kwin_;
    kwin_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(kwin_->error().empty()) << kwin_->error();
    folder_ = kwin_->make_folder("test");
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
  }
  std::unique_ptr<Child> tumblewick(std::vector<std::string> args,
                                    std::vector<std::string> env = {}) {
    args.insert(args.begin(), kwin_->program("tumblewick").string());
    return kwin_->start(args, env, folder_ / "tumblewick.txt", folder_);
  }
  std::string program_output() const { return slurp(folder_ / "tumblewick.txt"); }

  // Plays every case; `portal` tells whether the desktop portal played them.
  void plays_every_case(bool portal) {
    KwinWindow window(*kwin_, folder_);
    ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
    const ActionsPlayed played = every_action_played();
    write("script.json", played.script);
    auto run = tumblewick({"play", "script.json"});
    EXPECT_EQ(run->wait_exit(60s), 0) << program_output();
    ASSERT_TRUE(window.wait_for_presses(played.expected.size()))
        << window.output() << program_output() << kwin_->log();
    EXPECT_EQ(window.presses(), played.expected) << program_output();
    // KWin 6 starts the desktop portal itself, at a moment of its own: there
    // the portal's presence tells nothing of the route, and a playback sent
    // through the portal fails, as the portal's own tests show on KWin 6.3.
    const bool kwin_starts_the_portal = kwin_
                                            ->bus_call({"--dest=org.kde.KWin", "/KWin",
                                                        "org.kde.KWin.supportInformation"})
                                            .find("KWin version: 6.") != std::string::npos;
    if (portal || !kwin_starts_the_portal)
      EXPECT_EQ(kwin_->bus_has("org.freedesktop.portal.Desktop"), portal);
  }

  static inline HeadlessKwin* kwin_ = nullptr;
  fs::path folder_;
};

using OnKwinWithFakeInput = OnKwin<DesktopEntry::fake_input>;

TEST_F(OnKwinWithFakeInput, PlayClicksTheNativeWindowAtEveryStepWithItsButtonAndModifier) {
  plays_every_case(false);
}

// Whose KDE global shortcuts F9 is (Qt's key code of F9).
std::string f9_owners(const HeadlessKwin& kwin) {
  return kwin.bus_call({"--dest=org.kde.kglobalaccel", "/kglobalaccel",
                        "org.kde.KGlobalAccel.getGlobalShortcutsByKey",
                        "int32:" + std::to_string(0x01000038)});
}

// F9 pressed on the keyboard while the native window has the focus stops a
// playback that runs until stopped, through KDE's global shortcuts, and the
// shortcut is gone again once the program has ended.
TEST_F(OnKwinWithFakeInput, F9StopsAPlaybackThatRunsUntilStoppedAndIsUnregisteredOnExit) {
  constexpr const char* component = "io.github.tumblewick.Tumblewick";
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  write("script.json",
        R"([{"x": 100, "y": 100, "action_type": "Left Click", "delay_before_this_click": 0.2}])");
  auto run = tumblewick({"play", "--repeat", "0", "script.json"});
  // Playing: the hotkey was registered before the first click.
  ASSERT_TRUE(window.wait_for_presses(2, 30s)) << window.output() << program_output();
  EXPECT_NE(f9_owners(*kwin_).find(component), std::string::npos) << f9_owners(*kwin_);
  ASSERT_TRUE(kwin_->user_input({"key", std::to_string(KEY_F9)}));
  EXPECT_EQ(run->wait_exit(20s), 0) << program_output();
  EXPECT_EQ(f9_owners(*kwin_).find(component), std::string::npos) << f9_owners(*kwin_);
}

// Without the desktop entry KWin offers no fake input: the remote desktop
// portal plays instead.
using OnKwinThroughThePortal = OnKwin<DesktopEntry::absent>;

TEST_F(OnKwinThroughThePortal, PlayClicksTheNativeWindowAtEveryStepWithItsButtonAndModifier) {
  plays_every_case(true);
}

// The wheel, a key combination and text go through KDE's portal too.
TEST_F(OnKwinThroughThePortal, PlayTurnsTheWheelPressesKeysAndTypes) {
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  write("script.json", test::wheel_keys_and_text_script);
  auto run = tumblewick({"play", "script.json"});
  EXPECT_EQ(run->wait_exit(60s), 0) << program_output();
  EXPECT_TRUE(eventually([&] { return test::wheel_keys_and_text_reached(window.output()); }, 20s))
      << window.output() << program_output();
}

}  // namespace
