// The classic clicker and steps at the pointer, run as the real program on a
// private Xvfb: what reaches the display is watched through RECORD.

#include <gtest/gtest.h>
#include <signal.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"
#include "support/x11_client.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::Observer;
using cli_test::ProgramRun;

// Fixture that runs the clicker and pointer steps as a child process and compares the presses seen
// by an Observer with a known pointer position. Its own X client plays the user: it places the
// pointer before a run, taps the hotkey during one and reads the button state afterwards. The
// parameterised classes below add a table of cases to it.
class Clicking : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    // The table of click cases expects presses at 640, 480 where no --at is given. The server is
    // shared, so without this move a test would start wherever the last one left the pointer.
    user_.move(640, 480);
  }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  struct ScreenPointer {
    int x, y;
    unsigned mask;
  };
  // Asks the server for the pointer's place on the root window and for the mask of buttons and
  // modifiers now held. The other outputs are fetched because the Xlib call requires them.
  ScreenPointer pointer() {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(user_.get(), DefaultRootWindow(user_.get()), &root, &child, &x, &y, &wx, &wy,
                  &mask);
    return {x, y, mask};
  }
  static test::PrivateXvfb* xvfb_;
  test::WorkFolder work_{"tumblewick-click", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
  // Connects when the fixture object is built, which works because the suite's set-up has started
  // the server by then.
  test::X11Client user_;
};
test::PrivateXvfb* Clicking::xvfb_ = nullptr;

struct ClickCase {
  const char* name;
  std::vector<std::string> args;
  // Counts button presses and not clicks: a double click adds two.
  std::size_t presses;
  int button;
  int x, y;  // where every press lands
};

class ClickCommand : public Clicking, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickCommand, ClicksAsToldAndExitsZero) {
  const auto& c = GetParam();
  Observer observer;
  std::vector<std::string> args = {"click"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ProgramRun run(folder_, args);
  // The run has to end by itself after --count clicks, since nothing here stops it.
  ASSERT_EQ(run.wait(60s), 0) << run.err();
  // Events reach the observer separately from the program's exit, so the last presses may still be
  // on their way and are waited for. The exact comparison below then catches any surplus already
  // seen.
  ASSERT_TRUE(observer.wait_for_presses(c.presses, 10s)) << run.err();
  const auto presses = observer.presses();
  ASSERT_EQ(presses.size(), c.presses);
  for (const auto& press : presses) {
    EXPECT_EQ(press.button, c.button);
    EXPECT_EQ(press.x, c.x);
    EXPECT_EQ(press.y, c.y);
  }
  const auto after = pointer();
  // A press without its release would leave a bit set here, even though the number of presses was
  // right.
  EXPECT_EQ(after.mask & (Button1Mask | Button2Mask | Button3Mask), 0u);
  // The program reports clicks, so presses are halved for double clicks: 6 presses must be
  // reported as "3 click". This looks only at the last argument, so a case using --double has to
  // put it at the end.
  EXPECT_NE(
      run.err().find(std::to_string(c.presses / (c.args.back() == "--double" ? 2 : 1)) + " click"),
      std::string::npos)
      << run.err();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickCommand,
    testing::Values(
        // Every one of 200 clicks 5 ms apart reaches the server.
        ClickCase{"two_hundred_fast", {"--interval", "5", "--count", "200"}, 200, 1, 640, 480},
        ClickCase{
            "right", {"--count", "3", "--interval", "10", "--button", "right"}, 3, 3, 640, 480},
        ClickCase{"middle", {"--count=2", "--interval=10", "--button=middle"}, 2, 2, 640, 480},
        ClickCase{
            "at_a_point", {"--count", "4", "--interval", "10", "--at", "100,50"}, 4, 1, 100, 50},
        ClickCase{"held", {"--count", "2", "--interval", "10", "--hold", "30"}, 2, 1, 640, 480},
        ClickCase{"held_at_a_point",
                  {"--count", "2", "--interval", "10", "--hold", "20", "--at", "33,44"},
                  2,
                  1,
                  33,
                  44},
        ClickCase{"double", {"--count", "3", "--interval", "10", "--double"}, 6, 1, 640, 480}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clicking, BadOptionsAreUsageErrorsNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // Each text must appear in the error, so that the user learns which option was wrong. The values
  // lie outside the range, are not whole, are no numbers, or have too few or too many coordinates.
  // Shift alone is refused because it is only a modifier.
  const std::vector<Case> cases = {
      {{"--interval", "0"}, "--interval"},
      {{"--interval", "1.5"}, "--interval"},
      {{"--interval", "abc"}, "--interval"},
      {{"--interval", "99999999999"}, "--interval"},
      {{"--button", "fourth"}, "--button"},
      {{"--count", "0"}, "--count"},
      {{"--count", "-3"}, "--count"},
      {{"--hold", "-1"}, "--hold"},
      {{"--at", "100"}, "--at"},
      {{"--at", "a,b"}, "--at"},
      {{"--at", "1,2,3"}, "--at"},
      {{"--delay-start", "-1"}, "--delay-start"},
      {{"--delay-start", "soon"}, "--delay-start"},
      {{"--stop-key", "Shift"}, "--stop-key"},
      {{"script.json"}, "takes no file"},
      {{"--fast"}, "fast"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"click"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun run(folder_, args);
    EXPECT_EQ(run.wait(), 2) << c.args.front() << ": " << run.err();
    EXPECT_NE(run.err().find(c.named), std::string::npos) << run.err();
  }
  ProgramRun help(folder_, {"click", "--help"});
  EXPECT_EQ(help.wait(), 0);
  EXPECT_EQ(help.out().rfind("Usage: tumblewick click [options]\n", 0), 0u) << help.out();
  // The clicker takes no file, so its help must not speak of one.
  EXPECT_EQ(help.out().find("FILE"), std::string::npos) << help.out();
}

TEST_F(Clicking, APointOffEveryScreenIsRefusedBeforeAnyClick) {
  Observer observer;
  ProgramRun off(folder_, {"click", "--count", "1", "--at", "5000,5000"});
  EXPECT_EQ(off.wait(), 2) << off.err();
  EXPECT_NE(off.err().find("--at 5000,5000 is outside every screen"), std::string::npos)
      << off.err();
  EXPECT_NE(off.err().find("1280x1024 at (0, 0)"), std::string::npos) << off.err();
  // A control: the last pixel of the screen is on it, and is clicked, once.
  ProgramRun edge(folder_, {"click", "--count", "1", "--at", "1279,1023"});
  EXPECT_EQ(edge.wait(), 0) << edge.err();
  EXPECT_NE(edge.err().find("at (1279, 1023), 1 time:"), std::string::npos) << edge.err();
  ASSERT_TRUE(observer.wait_for_presses(1, 20s));
  const auto presses = observer.presses();
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].x, 1279);
  EXPECT_EQ(presses[0].y, 1023);
}

struct StopCase {
  const char* name;
  std::vector<std::string> args;
  int signal;  // 0: the play hotkey
  int status;
};

class StoppingTheClicker : public Clicking, public testing::WithParamInterface<StopCase> {};

TEST_P(StoppingTheClicker, LeavesNoButtonDown) {
  const auto& c = GetParam();
  Observer observer;
  std::vector<std::string> args = {"click"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ProgramRun run(folder_, args);
  // One press is enough to know that clicking has begun. In the cases with a long hold the button
  // is then still down when the stop arrives.
  ASSERT_TRUE(observer.wait_for_presses(1, 20s)) << run.err();
  // The hotkey is set up before the first click.
  if (c.signal)
    run.signal(c.signal);
  else
    user_.tap(XK_F9);
  EXPECT_EQ(run.wait(), c.status) << run.err();
  // Read from the server after the exit, so it shows what the program left behind for the user.
  EXPECT_EQ(pointer().mask & Button1Mask, 0u);
}

// No case has a --count, so only the stop can end the run. A hold of 600000 ms lasts ten minutes,
// so the stop must cut it short and release the button. The hotkey gives 0, and the signals give
// 128 plus their number: 130 and 143.
INSTANTIATE_TEST_SUITE_P(
    Table, StoppingTheClicker,
    testing::Values(StopCase{"f9_endless", {"--interval", "2"}, 0, 0},
                    StopCase{"ctrl_c_endless", {"--interval", "2"}, SIGINT, 130},
                    StopCase{"sigterm_mid_hold", {"--hold", "600000"}, SIGTERM, 143},
                    StopCase{"f9_mid_hold", {"--hold", "600000"}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A script whose steps click at the pointer: x and y are far off every
// screen and never used; the pointer stays where the user put it.
TEST_F(Clicking, StepsAtThePointerClickThereAndNeverMoveIt) {
  write("here.json", R"([
  {"x": 99999, "y": -5, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0, "at_pointer": true},
  {"x": 1, "y": 1, "button": "Button.right", "action_type": "Right Click", "delay_before_this_click": 0, "at_pointer": true},
  {"x": 2, "y": 2, "action_type": "Double Click", "delay_before_this_click": 0.05, "at_pointer": true}
])");
  Observer observer;
  // A place that differs from the one in the set-up and from each step's x and y, so a press at
  // 321, 123 can come only from the live pointer.
  user_.move(321, 123);
  // Random deviation is switched on to show that it does not shift steps that click at the
  // pointer.
  ProgramRun run(folder_, {"play", "here.json", "--pause", "0", "--random-deviation"});
  ASSERT_EQ(run.wait(), 0) << run.err();
  // One left, one right and one double click make 1 + 1 + 2 = 4 presses, which is why button 1
  // stands twice at the end of the expected list.
  ASSERT_TRUE(observer.wait_for_presses(4, 10s));
  const auto presses = observer.presses();
  ASSERT_EQ(presses.size(), 4u);
  const std::vector<int> buttons = {1, 3, 1, 1};
  for (std::size_t i = 0; i < presses.size(); ++i) {
    EXPECT_EQ(presses[i].x, 321) << i;
    EXPECT_EQ(presses[i].y, 123) << i;
    EXPECT_EQ(presses[i].button, buttons[i]) << i;
  }
  EXPECT_EQ(pointer().x, 321);
  EXPECT_EQ(pointer().y, 123);

  ProgramRun check(folder_, {"check", "here.json"});
  EXPECT_EQ(check.wait(), 0);
  EXPECT_NE(check.out().find("Steps 1, 2 and 3 click at the pointer."), std::string::npos)
      << check.out();
}

TEST_F(Clicking, PauseOptionAndSettingTakeZeroToOne) {
  write("one.json",
        R"([{"x": 5, "y": 5, "action_type": "Left Click", "delay_before_this_click": 0}])");
  // Two values above the range, one below it and one that is no number.
  for (const std::string bad : {"2", "-0.1", "abc", "1.5"}) {
    ProgramRun run(folder_, {"play", "one.json", "--pause", bad});
    EXPECT_EQ(run.wait(), 2) << bad;
    EXPECT_NE(run.err().find("--pause"), std::string::npos) << run.err();
  }
  // A bad value in the settings file: one notice naming it, and the default.
  fs::create_directories(folder_ / "config" / "tumblewick");
  std::ofstream(folder_ / "config" / "tumblewick" / "tumblewick.conf") << "[playback]\npause=7\n";
  ProgramRun run(folder_, {"play", "one.json"});
  // The same kind of mistake that is a usage error on the command line must not stop the program
  // when it comes from the settings: the script is still played and ends with 0.
  EXPECT_EQ(run.wait(), 0) << run.err();
  EXPECT_NE(run.err().find("pause=7 in [playback] is not used"), std::string::npos) << run.err();
}

TEST_F(Clicking, SpeedOptionAndSettingTakeATenthToTen) {
  write("one.json",
        R"([{"x": 5, "y": 5, "action_type": "Left Click", "delay_before_this_click": 0}])");
  for (const std::string bad : {"0.09", "10.5", "0", "-2", "abc", "", "1e400", "nan"}) {
    ProgramRun run(folder_, {"play", "one.json", "--speed", bad});
    EXPECT_EQ(run.wait(), 2) << bad;
    EXPECT_NE(run.err().find("--speed must be a number from 0.1 to 10"), std::string::npos)
        << run.err();
    EXPECT_EQ(run.err().find("Playing run"), std::string::npos) << bad << ": it played";
  }
  // The ends of the range play, and the run's status names a speed other than 1.
  for (const auto& [given, shown] : std::initializer_list<std::pair<const char*, const char*>>{
           {"0.1", "Playing run 1 of 1 at 0.1\xC3\x97"},
           {"10", "Playing run 1 of 1 at 10\xC3\x97"}}) {
    ProgramRun run(folder_, {"play", "one.json", "--speed", given});
    EXPECT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.err().find(shown), std::string::npos) << run.err();
  }
  // The settings file's speed is the default; a bad one is named and 1 stands.
  fs::create_directories(folder_ / "config" / "tumblewick");
  std::ofstream(folder_ / "config" / "tumblewick" / "tumblewick.conf") << "[playback]\nspeed=2\n";
  {
    ProgramRun run(folder_, {"play", "one.json"});
    EXPECT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.err().find("Playing run 1 of 1 at 2\xC3\x97"), std::string::npos) << run.err();
  }
  std::ofstream(folder_ / "config" / "tumblewick" / "tumblewick.conf") << "[playback]\nspeed=20\n";
  ProgramRun run(folder_, {"play", "one.json"});
  EXPECT_EQ(run.wait(), 0) << run.err();
  EXPECT_NE(run.err().find("speed=20 in [playback] is not used"), std::string::npos) << run.err();
  EXPECT_NE(run.err().find("Playing run 1 of 1\n"), std::string::npos) << run.err();
}

}  // namespace
