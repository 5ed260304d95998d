// Recording on a headless KWin: the capture layer takes each click, passes it
// on through KWin's fake input to the native window beneath, and the
// recording keeps it with its modifiers and its gap.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <csignal>
#include <cstdlib>
#include <cstring>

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
  void button(int x, int y, uint32_t code, bool down) {
    EXPECT_TRUE(kwin_.user_input({"move", std::to_string(x), std::to_string(y),
                                  down ? "press" : "release", std::to_string(code)}));
  }

private:
  const HeadlessKwin& kwin_;
};

class RecordOnKwin : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    kwin_ = new HeadlessKwin(DesktopEntry::fake_input);
    // A headless KWin has no mouse: its seat has a pointer only while a fake
    // input device is connected, and a window loses its pointer with the
    // last one. Each of the hand's runs is a device of its own, so a press
    // that came just as the window was given its pointer again was lost.
    // A device that stays, as a real mouse does, keeps the pointer.
    if (kwin_->error().empty())
      mouse_ = kwin_
                   ->start({kwin_->program("kwin_input").string(), "stay"}, {},
                           kwin_->make_folder("mouse") / "kwin_input.txt")
                   .release();
  }
  static void TearDownTestSuite() {
    delete mouse_;
    mouse_ = nullptr;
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
  static inline Child* mouse_ = nullptr;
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

// The wheel turned on the layer reaches the window beneath, and its notches
// at one place are recorded as one Scroll step.
TEST_F(RecordOnKwin, TheWheelReachesTheWindowAndIsRecordedAsOneScrollStep) {
  KwinHand hand(*kwin_);
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  auto recorder = tumblewick({"record", "wheel.json"});
  ASSERT_TRUE(wait_for_capture(hand, window)) << program_output() << window.output();
  const std::size_t start = window.output().size();
  ASSERT_TRUE(kwin_->user_input({"move", "400", "300", "wheel", "0", "3"}));
  ASSERT_TRUE(eventually(
      [&] { return window.output().find("wheel 400 300 down", start) != std::string::npos; }, 20s))
      << window.output().substr(start) << program_output();
  EXPECT_EQ(window.output().find("wheel 400 300 up", start), std::string::npos)
      << window.output().substr(start);
  EXPECT_TRUE(window.presses().empty()) << "a wheel turn made a press";
  hand.tap(KEY_F6);
  EXPECT_EQ(recorder->wait_exit(20s), 0) << program_output();
  const QJsonArray steps =
      QJsonDocument::fromJson(QByteArray::fromStdString(slurp(folder_ / "wheel.json"))).array();
  ASSERT_EQ(steps.size(), 1) << slurp(folder_ / "wheel.json");
  EXPECT_EQ(steps[0]["action_type"].toString(), "Scroll Down");
  EXPECT_EQ(steps[0]["amount"].toInt(), 3);
  EXPECT_EQ(steps[0]["x"].toInt(), 400);
  EXPECT_EQ(steps[0]["y"].toInt(), 300);
}

// However the recorder ends, KWin takes its layer away with its connection and
// nothing of it stays held: the user's button that was down on the layer as
// the recorder ended is never passed on, the pointer is over the window again,
// and the next click reaches it as itself and with no modifier.
TEST_F(RecordOnKwin, NoLayerIsLeftOverTheScreenWhenTheRecorderIsTerminatedOrKilled) {
  KwinHand hand(*kwin_);
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  struct Case {
    int signal_sent;
    int status;  // as Child::wait_exit gives it
    int x;
  };
  const Case cases[] = {
      {SIGTERM, 128 + SIGTERM, 200}, {SIGINT, 128 + SIGINT, 260}, {SIGKILL, 128 + SIGKILL, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_sent));
    const std::size_t round_start = window.output().size();
    auto recorder = tumblewick({"record", "killed.json"});
    // This recorder's layer, not an earlier one's: the window says "leave"
    // anew once it lies over it.
    int step = 0;
    ASSERT_TRUE(eventually(
        [&] {
          hand.move(640 + (++step % 2), 512);
          return window.output().find("leave", round_start) != std::string::npos;
        },
        20s))
        << program_output() << window.output();
    // A Shift click through the capture: the modifier it read must not
    // outlive the recorder.
    const std::size_t start = window.presses().size();
    hand.hold(KEY_LEFTSHIFT, true);
    hand.click(c.x, 200, BTN_LEFT);
    const bool passed_on = window.wait_for_presses(start + 1);
    hand.hold(KEY_LEFTSHIFT, false);
    ASSERT_TRUE(passed_on) << window.output() << program_output();
    EXPECT_EQ(window.presses().back(), (Press{c.x, 200, "left", "shift"})) << window.output();

    // The user's button goes down on the layer and is still down as the
    // recorder ends. runuser keeps SIGINT to itself: the signal goes to the
    // whole group, as a terminal's Ctrl+C does.
    hand.button(c.x, 250, BTN_LEFT, true);
    ::kill(-recorder->pid(), c.signal_sent);
    EXPECT_EQ(recorder->wait_exit(20s), c.status) << program_output();
    hand.button(c.x, 250, BTN_LEFT, false);
    // Nothing of the recorder is left over the window: the next click
    // reaches it.
    hand.click(c.x, 300, BTN_RIGHT);
    ASSERT_TRUE(window.wait_for_presses(start + 2)) << window.output();
    // It came with no modifier, and the held press was never passed on.
    const std::vector<Press> after = window.presses();
    for (std::size_t i = start + 1; i < after.size(); ++i)
      EXPECT_EQ(after[i], (Press{c.x, 300, "right", "none"})) << window.output();
  }
}

}  // namespace
