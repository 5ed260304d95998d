// The program on two monitors: one wide Xvfb screen cut in two with RandR,
// the right monitor shorter than the left, so that a strip of the root window
// below it lies on no monitor.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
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

// The stopping cases of the hand test look for this text and a line break in standard error, so it
// has to match the program's status word for word.
const std::string HAND = "Stopped: the mouse was moved by hand.";

// One X server serves a whole suite, while each test gets its own fresh work folder. Check and
// HandOnTheMouse inherit the static set-up, so each of those suites starts a server and ends it
// again; they can share xvfb_ because suites run one after another. The folder is not entered, so
// tests hand folder_ to ProgramRun and give the script's name relative to it.
class TwoMonitors : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // The server has to be up before xrandr runs, since the two commands cut up this very screen.
    // Its width is twice 1280, so the monitors meet at x 1280 with no gap.
    xvfb_ = new test::PrivateXvfb({"-screen", "0", "2560x1024x24"});
    // Left 1280x1024 at the origin, right 1280x900 beside it.
    ASSERT_EQ(std::system("xrandr --setmonitor left 1280/338x1024/270+0+0 screen >/dev/null 2>&1"),
              0);
    // This monitor covers x 1280 to 2559 and y 0 to 899. So (2500, 890) lies on it, while (2000,
    // 950) is inside the root window but on no monitor.
    ASSERT_EQ(std::system("xrandr --setmonitor right 1280/338x900/238+1280+0 none >/dev/null 2>&1"),
              0);
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  // Replaces a file of the same name. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before a program is started on it. Folders in the name must
  // exist already, as the stream creates none.
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }

  static test::PrivateXvfb* xvfb_;
  test::WorkFolder work_{"tumblewick-screens", test::WorkFolder::Enter::no};
  // A reference into work_, so work_ has to stay declared above it: members are initialised in the
  // order of their declaration.
  const fs::path& folder_ = work_.path();
};
test::PrivateXvfb* TwoMonitors::xvfb_ = nullptr;

// One step as JSON text. The action is pasted in without escaping, so it must hold no quote or
// backslash; the delay is text so that it reaches the file exactly as written, "1.0" and not a
// reformatted number.
std::string point(int x, int y, const char* action = "Left Click", const char* delay = "0.0") {
  return "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
         ", \"action_type\": \"" + action + "\", \"delay_before_this_click\": " + delay + "}";
}

std::string script(const std::vector<std::string>& steps) {
  std::string text = "[";
  // The comma goes in front of every step but the first, so none trails the last one, which JSON
  // would not allow.
  for (std::size_t i = 0; i < steps.size(); ++i) text += (i ? ",\n" : "\n") + steps[i];
  return text + "\n]";
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct CheckCase {
  const char* name;
  std::string text;  // the file's contents; empty for a missing file
  // In the table, 0 means the playback would reach its end, 1 that it would stop or has no steps,
  // and 2 that the file could not be read or parsed.
  int status;
  std::vector<std::string> lines;  // each expected in the output, in order
};

class Check : public TwoMonitors, public testing::WithParamInterface<CheckCase> {};

TEST_P(Check, ListsEachProblemByStepThenTheVerdict) {
  const auto& c = GetParam();
  if (!c.text.empty()) write("script.json", c.text);
  ProgramRun run(folder_, {"check", "script.json"});
  ASSERT_EQ(run.wait(), c.status) << run.out() << run.err();
  // Joined, so that a case need not say which stream carries a line. For the order check, all of
  // standard output comes before standard error.
  const std::string all = run.out() + run.err();
  std::size_t at = 0;
  for (const auto& line : c.lines) {
    const auto found = all.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << all;
    // The next search starts behind this match, which is what enforces the order; a text listed
    // twice would have to appear twice.
    at = found + line.size();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    testing::Values(
        CheckCase{"both_monitors",
                  script({point(10, 10), point(2500, 890)}),
                  0,
                  {"The playback would run to the end: 2 steps, no problems.\n"}},
        CheckCase{
            "off_screen_and_no_delay",
            script({point(10, 10), point(3000, 200), "{\"x\": 20, \"y\": 20}"}),
            1,
            {"step 2: at (3000, 200) is outside every screen\n",
             "step 3: has no delay_before_this_click\n", "The playback would stop at step 2"}},
        // The members of the other actions, named in plain words.
        CheckCase{
            "action_members",
            script({point(10, 10),
                    R"({"x": 5, "y": 5, "delay_before_this_click": 0, "action_type": "Drag"})",
                    R"({"x": 5, "y": 5, "delay_before_this_click": 0,
                              "action_type": "Scroll Down", "amount": 3.5})",
                    R"({"delay_before_this_click": 0, "action_type": "Key",
                              "keys": "Ctrl+Nope"})",
                    R"({"delay_before_this_click": 0, "action_type": "Type"})",
                    R"({"x": 5, "y": 5, "delay_before_this_click": 0,
                              "action_type": "Drag", "to": {"x": 3000, "y": 1000}})",
                    R"({"delay_before_this_click": 0, "action_type": "Type",
                              "text": "Gr\u00fc\u00dfe"})"}),
            1,
            {"step 2: Drag needs to.x and to.y\n",
             "step 3: Scroll Down needs an amount that is a whole number from 1 to 100, "
             "not 3.5\n",
             "step 4: Key cannot press \"Ctrl+Nope\": 'Nope' is not a key name\n",
             "step 5: Type needs a text to type\n",
             "step 6: ends its drag at (3000, 1000), which is outside every screen\n",
             "The playback would stop at step 2 (5 problems in 7 steps)."}},
        CheckCase{"below_the_short_monitor",
                  script({point(2000, 950)}),
                  1,
                  {"step 1: at (2000, 950) is outside every screen\n"}},
        CheckCase{"area_corners_reversed",
                  "[{\"x\": 5, \"y\": 5, \"delay_before_this_click\": 0, \"area\": "
                  "{\"x0\": 9, \"y0\": 0, \"x1\": 1, \"y1\": 9}}]",
                  1,
                  {"step 1: has an area whose x0 9 is greater than its x1 1\n"}},
        CheckCase{"coordinate_not_whole",
                  script({point(10, 10), "{\"x\": 1.5, \"y\": 2, \"delay_before_this_click\": 0}"}),
                  1,
                  {"step 2: has an x that is not a whole number (1.5)\n"}},
        CheckCase{"unknown_action_plays_on",
                  script({point(10, 10, "Triple Click")}),
                  0,
                  {"step 1: has the action type \"Triple Click\"",
                   "would run to the end, but 1 step clicks nothing"}},
        // A message quotes at most 80 characters of a value, never half of one.
        CheckCase{
            "long_values_cut_short",
            script({"{\"delay_before_this_click\": 0, \"action_type\": \"Key\", \"keys\": \"" +
                        std::string(125000, 'k') + "\"}",
                    "{\"x\": \"" + repeated("\u00e9", 40000) +
                        "\", \"y\": 0, \"delay_before_this_click\": 0}"}),
            1,
            {"step 1: Key cannot press \"" + std::string(80, 'k') + "...\": '" +
                 std::string(80, 'k') + "...' is not a key name\n",
             "step 2: has an x that is not a whole number (\"" + repeated("\u00e9", 80) +
                 "...\")\n"}},
        // What play refuses when it comes to the step, check names before: a
        // character that no key types, in any of the control ranges.
        CheckCase{"control_characters",
                  script({point(10, 10),
                          R"({"delay_before_this_click": 0, "action_type": "Type",
                              "text": "a\u0001b"})",
                          R"({"delay_before_this_click": 0, "action_type": "Type",
                              "text": "\u007f"})",
                          R"({"delay_before_this_click": 0, "action_type": "Type",
                              "text": "x\u0085"})",
                          R"({"delay_before_this_click": 0, "action_type": "Type",
                              "text": "tab\tand\r\nline"})"}),
                  1,
                  {"step 2: Cannot type the text: it holds a control character (code 1) that no "
                   "key types\n",
                   "step 3: Cannot type the text: it holds a control character (code 127)",
                   "step 4: Cannot type the text: it holds a control character (code 133)",
                   "The playback would stop at step 2 (3 problems in 5 steps)."}},
        // A day is the longest delay that is no problem; past NEVER_SECONDS
        // the playback's wait never ends. A delay that holds the playback up
        // comes before a later step's stop.
        CheckCase{
            "huge_delays",
            script({point(10, 10, "Left Click", "86400"), point(10, 10, "Left Click", "86400.5"),
                    point(10, 10, "Left Click", "1e308"),
                    point(10, 10, "Left Click", "123456789012345678901234567890"),
                    point(3000, 200)}),
            1,
            {"step 2: a delay of 86400.5 s would last longer than a day\n",
             "step 3: a delay of 1e+308 s would never end\n",
             "step 4: a delay of 123456789012345678901234567890 s would never end\n",
             "step 5: at (3000, 200) is outside every screen\n",
             "The playback would wait at step 2 for more than a day (4 problems in 5 "
             "steps)."}},
        CheckCase{"no_steps", "[]", 1, {"No steps"}},
        CheckCase{"unparsable", "[\n  {\"x\": 1,,}\n]", 2, {"script.json", "line 2, column 11"}},
        CheckCase{"missing", "", 2, {"cannot read script.json"}}),
    [](const auto& info) { return std::string(info.param.name); });

// check and play refuse a text that no key types in the same words, play
// before it types any of it.
TEST_F(TwoMonitors, PlayRefusesTheTextThatCheckRefusesWithTheSameReason) {
  const std::string reason =
      "step 2: Cannot type the text: it holds a control character (code 1) that no key types\n";
  write("script.json", script({point(300, 300), R"({"delay_before_this_click": 0,
      "action_type": "Type", "text": "a\u0001b"})"}));
  ProgramRun check(folder_, {"check", "script.json"});
  ASSERT_EQ(check.wait(), 1) << check.out() << check.err();
  EXPECT_NE(check.out().find(reason), std::string::npos) << check.out();

  Observer observer;
  ProgramRun play(folder_, {"play", "script.json"});
  ASSERT_EQ(play.wait(), 1) << play.err();
  EXPECT_NE(play.err().find("Playback stopped due to an error: " + reason), std::string::npos)
      << play.err();
  EXPECT_EQ(observer.presses().size(), 1u);
}

TEST_F(TwoMonitors, PlayClicksTheSecondMonitorThenStopsBeforeAnOffScreenStep) {
  // Made before the program starts, so that the first press cannot be missed.
  Observer observer;
  write("script.json",
        script({point(2000, 300), point(3000, 200, "Shift Click"), point(700, 100)}));
  ProgramRun run(folder_, {"play", "script.json"});
  ASSERT_EQ(run.wait(), 1) << run.err();
  EXPECT_NE(
      run.err().find(
          "Playback stopped due to an error: step 2 at (3000, 200) is outside every screen\n"),
      std::string::npos)
      << run.err();
  const auto presses = observer.presses();
  // Fatal on a mismatch, because the next lines index the first press.
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].x, 2000);
  EXPECT_EQ(presses[0].y, 300);
  EXPECT_EQ(observer.events(), (std::vector<std::string>{"press"}));  // no Shift either
}

struct HandCase {
  const char* name;
  std::vector<std::string> extra_args;
  const char* settings;  // the settings file's text, or nullptr for none
  bool stops;
};

class HandOnTheMouse : public TwoMonitors, public testing::WithParamInterface<HandCase> {};

// Step 2's delay of one second is the gap in which the pointer is moved. The step is a Shift Click
// so that a Shift left down after a stop would show in the key check.
TEST_P(HandOnTheMouse, MovingThePointerBetweenStepsStopsOnlyWhenAskedTo) {
  const auto& c = GetParam();
  Observer observer;
  write("script.json",
        script({point(300, 300), point(400, 400, "Shift Click", "1.0"), point(500, 500)}));
  const fs::path config = folder_ / "config";
  // Made even when the case has no settings: XDG_CONFIG_HOME always points here, so the settings
  // of whoever runs the tests cannot decide the result.
  fs::create_directories(config / "tumblewick");
  if (c.settings) write("config/tumblewick/tumblewick.conf", c.settings);
  std::vector<std::string> args = {"play", "script.json"};
  args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
  ProgramRun run(folder_, args, true, {"XDG_CONFIG_HOME=" + config.string()});

  // The first press shows that step 1 has clicked; moving the pointer earlier would not test a
  // move between steps.
  ASSERT_TRUE(observer.wait_for_presses(1, 20s)) << run.err();
  test::X11Client hand;  // another client takes the pointer during step 2's delay
  // Screen -1 means the one the pointer is on. The target (900, 700) is none of the script's
  // points, so it cannot pass for the playback's own move.
  XTestFakeMotionEvent(hand.get(), -1, 900, 700, CurrentTime);
  // Xlib buffers requests; without this the motion might not reach the server before step 2's
  // delay is over.
  XSync(hand.get(), False);

  // Being stopped by hand is no error: both outcomes exit with 0, and only the message and the
  // number of presses tell them apart.
  ASSERT_EQ(run.wait(), 0) << run.err();
  EXPECT_FALSE(hand.any_key_down());
  if (c.stops) {
    EXPECT_NE(run.err().find(HAND + "\n"), std::string::npos) << run.err();
    EXPECT_EQ(run.err().find("Playback finished!"), std::string::npos) << run.err();
    EXPECT_EQ(observer.presses().size(), 1u);
  } else {
    EXPECT_NE(run.err().find("Playback finished!\n"), std::string::npos) << run.err();
    EXPECT_EQ(observer.presses().size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandOnTheMouse,
    testing::Values(HandCase{"option_off", {}, nullptr, false},
                    HandCase{"setting_false", {}, "[playback]\nstop_on_mouse_move=false\n", false},
                    HandCase{"command_line_option", {"--stop-on-mouse-move"}, nullptr, true},
                    HandCase{"settings_file", {}, "[playback]\nstop_on_mouse_move=true\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a pixel near (x, y) has the accent colour #F4A259.
bool accent_near(const test::X11Client& client, int x, int y) {
  // A square of 5 by 5 pixels centred on the point, so a mark that is off by up to two pixels is
  // still found.
  for (unsigned long p : client.pixels(x - 2, y - 2, 5, 5)) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    // The accent is 244, 162, 89 in decimal. The ranges leave room for blended edges, yet white
    // fails on its green and blue.
    if (r > 200 && g > 130 && g < 195 && b < 130) return true;
  }
  return false;
}

TEST_F(TwoMonitors, PreviewMarksStepsOnBothMonitorsAndEscEndsIt) {
  write("script.json",
        script({point(300, 300), point(3000, 10),
                "{\"x\": 1600, \"y\": 300, \"delay_before_this_click\": 0.5, \"area\": "
                "{\"x0\": 1500, \"y0\": 200, \"x1\": 1700, \"y1\": 400}}",
                point(300, 300)}));
  ProgramRun run(folder_, {"preview", "script.json"}, true, {"TUMBLEWICK_REPORT_SHOWN=1"});
  test::X11Client client;
  // The ring of steps 1 and 4 on the left monitor, the area's edge on the
  // right one; nothing where no step is.
  const bool drawn = test::eventually(
      [&] {
        // The first probe is 9 pixels to the right of the point (300, 300); the second is the
        // middle of the area's top edge, which runs from x 1500 to 1700 at y 200. Polling the
        // pixels as well as the report covers a delay between the two.
        return run.out().find("shown") != std::string::npos && accent_near(client, 309, 300) &&
               accent_near(client, 1600, 200);
      },
      20s);
  ASSERT_TRUE(drawn) << run.err();
  EXPECT_FALSE(accent_near(client, 900, 900));
  // The keyboard is the preview's once it is painted; the first Esc may come
  // just before that, so it is pressed until the preview has gone.
  int status = -1;
  // A negative status means the preview is still running. Each turn waits up to a second, so a
  // preview that ignores Esc fails the test after about 20 seconds instead of hanging it.
  for (int i = 0; i < 20 && status < 0; ++i) {
    client.tap(XK_Escape);
    status = run.wait(1s);
  }
  EXPECT_EQ(status, 0) << run.err();
}

TEST_F(TwoMonitors, PreviewOfNoStepsClosesOnEsc) {
  write("empty.json", "[]");
  ProgramRun run(folder_, {"preview", "empty.json"}, true, {"TUMBLEWICK_REPORT_SHOWN=1"});
  // With no steps there is no mark to look for, so the report alone tells when to start pressing
  // Esc.
  ASSERT_TRUE(run.wait_for_out("shown")) << run.err();
  test::X11Client client;
  int status = -1;
  for (int i = 0; i < 20 && status < 0; ++i) {
    client.tap(XK_Escape);
    status = run.wait(1s);
  }
  EXPECT_EQ(status, 0) << run.err();
}

}  // namespace
