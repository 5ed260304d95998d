// Recording on a headless wlroots compositor: the capture layer takes each
// click, passes it on to the native window beneath, and the recording keeps
// it with its modifiers and its gap; whatever ends the recorder, no layer is
// left over the screen.

#include <gtest/gtest.h>

#include <csignal>

#include "headless_sway.h"
#include "recorded_clicks.h"
#include "support/work_folder.h"
#include "test_keyboard.h"
#include "test_pointer.h"

namespace {

using namespace wayland_test;

class SwayHand final : public UserHand {
public:
  explicit SwayHand(const HeadlessSway& sway)
      : pointer_(sway.wayland_display(), 1280, 1024), keyboard_(sway.wayland_display()) {}
  void move(int x, int y) override { pointer_.move({x, y}); }
  PressTime click(int x, int y, uint32_t code) override {
    pointer_.move({x, y});
    PressTime pressed;
    pressed.sent = monotonic_seconds();
    pointer_.button(code, true);  // a round trip: sway has taken it
    pressed.taken = monotonic_seconds();
    pointer_.button(code, false);
    return pressed;
  }
  void button(uint32_t code, bool down) { pointer_.button(code, down); }
  void hold(uint32_t key, bool down) override { keyboard_.hold(key, down); }
  void tap(uint32_t key) { keyboard_.tap(key); }

private:
  TestPointer pointer_;
  TestKeyboard keyboard_;
};

class RecordOnSway : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sway_ = new HeadlessSway(); }
  static void TearDownTestSuite() {
    delete sway_;
    sway_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(sway_->error().empty()) << sway_->error(); }
  std::unique_ptr<Child> tumblewick(std::vector<std::string> args,
                                    std::vector<std::string> env = {},
                                    const char* log = "tumblewick.txt") {
    args.insert(args.begin(), TUMBLEWICK_BINARY_DIR "/tumblewick");
    env.push_back("SWAYSOCK=" + sway_->swaysock());
    return std::make_unique<Child>(args, sway_->client_env(env), folder_ / log, folder_);
  }
  std::string program_output() const { return slurp(folder_ / "tumblewick.txt"); }

  // Records the twenty clicks, stopped by F6, and checks what the window got
  // and what was saved to `saved`; then plays it back.
  void record_and_play(SwayHand& hand, NativeWindow& window, const fs::path& saved) {
    ASSERT_TRUE(wait_for_capture(hand, window)) << program_output() << window.output();
    const std::vector<UserClick> clicks = twenty_clicks();
    const std::vector<PressTime> times = click_each(hand, window, clicks);
    ASSERT_EQ(times.size(), clicks.size()) << window.output() << program_output();
    EXPECT_EQ(window.presses(), expected_presses(clicks)) << program_output();
    for (const char* twice : {"double 600 350 left", "double 320 700 left"})
      EXPECT_NE(window.output().find(twice), std::string::npos) << window.output();
    hand.tap(KEY_F6);
    ASSERT_TRUE(
        eventually([&] { return slurp(saved).find("Shift Click") != std::string::npos; }, 20s))
        << program_output();
    expect_recorded(slurp(saved), clicks, times);

    auto play = tumblewick({"play", saved.string()}, {}, "play.txt");
    EXPECT_EQ(play->wait_exit(60s), 0) << slurp(folder_ / "play.txt");
    ASSERT_TRUE(window.wait_for_presses(2 * clicks.size())) << window.output();
    const std::vector<Press> all = window.presses();
    EXPECT_EQ(std::vector<Press>(all.begin() + static_cast<long>(clicks.size()), all.end()),
              played_presses(clicks));
  }

  static inline HeadlessSway* sway_ = nullptr;
  test::WorkFolder work_{"tumblewick-wayland-record", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
};

TEST_F(RecordOnSway, TheRecordCommandKeepsTwentyClicksThatReachTheWindowAndPlaysThemBack) {
  SwayHand hand(*sway_);
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  auto recorder = tumblewick({"record", "recorded.json"});
  record_and_play(hand, window, folder_ / "recorded.json");
  EXPECT_EQ(recorder->wait_exit(20s), 0) << program_output();
  EXPECT_NE(program_output().find("Clicks and double clicks are recorded"), std::string::npos)
      << program_output();
}

TEST_F(RecordOnSway, TheWindowsRecordHotkeyKeepsTwentyClicksThatReachTheWindow) {
  SwayHand hand(*sway_);
  auto program = tumblewick({}, {"TUMBLEWICK_REPORT_SHOWN=1"});
  // The hotkeys are bound before the window is first painted.
  ASSERT_TRUE(eventually([&] { return program_output().find("shown") != std::string::npos; }, 20s))
      << program_output();
  // The native window comes up over the program's own and takes the focus.
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  hand.tap(KEY_F6);
  record_and_play(hand, window, folder_ / "my_first_script.json");
}

// However the recorder ends, the layer goes with it: a press then reaches the
// window at once, while the button is still down, and nothing is held.
TEST_F(RecordOnSway, NoLayerIsLeftOverTheScreenWhenTheRecorderIsTerminatedOrKilled) {
  SwayHand hand(*sway_);
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  struct Case {
    int signal_sent;
    int status;  // as Child::wait_exit gives it
  };
  const Case cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGINT, 128 + SIGINT}, {SIGKILL, 128 + SIGKILL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_sent));
    auto recorder = tumblewick({"record", "killed.json"});
    const std::size_t before = window.presses().size();
    ASSERT_TRUE(eventually(
        [&] {
          const std::string out = window.output();
          hand.move(640 + static_cast<int>(out.size() % 2), 512);
          const std::size_t left = out.rfind("leave"), pressed = out.rfind("press");
          return left != std::string::npos && (pressed == std::string::npos || left > pressed);
        },
        20s))
        << program_output();
    // The user's button goes down on the layer and is still down as the
    // recorder ends.
    hand.move(200, 220);
    hand.button(BTN_LEFT, true);
    recorder->signal(c.signal_sent);
    EXPECT_EQ(recorder->wait_exit(20s), c.status) << program_output();
    hand.button(BTN_LEFT, false);
    EXPECT_EQ(window.presses().size(), before) << "the held press was passed on";
    hand.move(210, 230);
    hand.button(BTN_RIGHT, true);
    EXPECT_TRUE(window.wait_for_presses(before + 1)) << window.output();
    hand.button(BTN_RIGHT, false);
    EXPECT_EQ(window.presses().back(), (Press{210, 230, "right", "none"}));
  }
}

}  // namespace
