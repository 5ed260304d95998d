// Recording on a headless KWin: the capture layer takes each click, passes it
// on through KWin's fake input to the native window beneath, and the
// recording keeps it with its modifiers and its gap.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>

#include "kwin/headless_kwin.h"
#include "wayland/recorded_clicks.h"

namespace {

using namespace kwin_test;
using namespace wayland_test;

// The user's hand through kwin_input, one run per gesture.
class KwinHand final : public UserHand {
public:
  explicit KwinHand(const HeadlessKwin& kwin) : kwin_(kwin) {}
  void move(int x, int y) override {
    EXPECT_TRUE(kwin_.user_input({"move", std::to_string(x), std::to_string(y)}));
  }
  PressTime click(int x, int y, uint32_t code) override {
    const std::string button = std::to_string(code);
    // Each action is a round trip: the second stamp comes once KWin has
    // taken the press.
    EXPECT_TRUE(kwin_.user_input({"move", std::to_string(x), std::to_string(y), "stamp", "press",
                                  button, "stamp", "release", button}));
    const std::string out = kwin_.user_input_output();
    PressTime pressed;
    const std::size_t first = out.find("stamp ");
    const std::size_t second = out.find("stamp ", first + 1);
    if (first == std::string::npos || second == std::string::npos) return pressed;
    pressed.sent = std::strtod(out.c_str() + first + 6, nullptr);
    pressed.taken = std::strtod(out.c_str() + second + 6, nullptr);
    return pressed;
  }
  void hold(uint32_t key, bool down) override {
    EXPECT_TRUE(kwin_.user_input({down ? "down" : "up", std::to_string(key)}));
  }
  void tap(uint32_t key) { EXPECT_TRUE(kwin_.user_input({"key", std::to_string(key)})); }

private:
  const HeadlessKwin& kwin_;
};

class RecordOnKwin : public ::testing::Test {
protected:
  static void SetUpTestSuite() { kwin_ = new HeadlessKwin(DesktopEntry::fake_input); }
  static void TearDownTestSuite() {
    delete kwin_;
    kwin_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(kwin_->error().empty()) << kwin_->error();
    folder_ = kwin_->make_folder("record");
  }
  std::unique_ptr<Child> tumblewick(std::vector<std::string> args,
                                    std::vector<std::string> env = {},
                                    const char* log = "tumblewick.txt") {
    // The copy that the test desktop entry grants the fake input to.
    args.insert(args.begin(), kwin_->program("tumblewick").string());
    return kwin_->start(args, env, folder_ / log, folder_);
  }
  std::string program_output() const { return slurp(folder_ / "tumblewick.txt"); }

  void record_and_play(KwinHand& hand, NativeWindow& window, const fs::path& saved) {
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

  static inline HeadlessKwin* kwin_ = nullptr;
  fs::path folder_;
};

TEST_F(RecordOnKwin, TheRecordCommandKeepsTwentyClicksThatReachTheWindowAndPlaysThemBack) {
  KwinHand hand(*kwin_);
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  auto recorder = tumblewick({"record", "recorded.json"});
  record_and_play(hand, window, folder_ / "recorded.json");
  EXPECT_EQ(recorder->wait_exit(20s), 0) << program_output();
}

TEST_F(RecordOnKwin, TheWindowsRecordHotkeyKeepsTwentyClicksThatReachTheWindow) {
  KwinHand hand(*kwin_);
  auto program = tumblewick({}, {"TUMBLEWICK_REPORT_SHOWN=1"});
  ASSERT_TRUE(eventually([&] { return program_output().find("shown") != std::string::npos; }, 20s))
      << program_output();
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  hand.tap(KEY_F6);
  record_and_play(hand, window, folder_ / "my_first_script.json");
}

}  // namespace
