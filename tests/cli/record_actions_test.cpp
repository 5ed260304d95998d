// `tumblewick record` on a private Xvfb, with the user's hand made by XTEST:
// every button, the wheel, a long press, a drag and, with --keys only, what
// is typed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "steps/json_read.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"
#include "support/x11_client.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::ProgramRun;
using cli_test::slurp;

class RecordedActionsOnX11 : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override { setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1); }

  static test::PrivateXvfb* xvfb_;
  test::WorkFolder work_{"tumblewick-record-actions", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
};
test::PrivateXvfb* RecordedActionsOnX11::xvfb_ = nullptr;

// What the recorded step must hold: its action, point, and one more member
// given as the JSON text of its value ("" for none).
struct Expected {
  const char* action;
  int x, y;
  const char* member;
  const char* value;
};

const std::vector<Expected> pointer_steps = {
    {"Middle Click", 800, 200, "", ""},
    {"Scroll Down", 810, 210, "amount", "3"},
    {"Ctrl Back Click", 820, 220, "", ""},
    {"Left Click", 830, 230, "hold", ""},  // about half a second: checked apart
    {"Drag", 840, 240, "to", R"({"x": 900, "y": 300})"},
};

struct RecordCase {
  const char* name;
  std::vector<std::string> args;
  const char* status;
  int contexts;  // live RECORD contexts of the program while it records
  bool stop_by_ctrl_c;
  int exit_status;
  std::vector<Expected> steps;
};

std::vector<Expected> with_keys() {
  auto all = pointer_steps;
  all.push_back({"Type", 900, 300, "text", "\"Hi\\u20ac\""});
  all.push_back({"Key", 900, 300, "keys", "\"Ctrl+S\""});
  all.push_back({"Key", 900, 300, "keys", "\"Enter\""});
  return all;
}

class RecordWhat : public RecordedActionsOnX11, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordWhat, RecordsEachActionAndKeysOnlyWhenAsked) {
  const RecordCase& c = GetParam();
  test::X11Client client;
  test::SpareKey euro(client, XK_EuroSign);
  ASSERT_NE(euro.code(), 0) << "no free keycode on the test server";

  ProgramRun run(folder_, c.args);
  ASSERT_TRUE(run.wait_for_err(c.status)) << run.err();
  // The stop key's context, then the recording's buttons, modifiers and,
  // when asked for, typed keys.
  ASSERT_TRUE(
      test::eventually([&] { return client.live_record_contexts(run.pid()) >= c.contexts; }, 20s))
      << run.err();

  // The hand's pace between the gestures; a modifier goes down a moment
  // before the press it changes, since keys and buttons reach the recording
  // on two listeners.
  const auto pause = [] { std::this_thread::sleep_for(150ms); };
  client.move(800, 200);
  client.button(2, true);
  client.button(2, false);
  pause();
  client.move(810, 210);
  for (int notch = 0; notch < 3; ++notch) {
    client.button(5, true);
    client.button(5, false);
  }
  pause();
  client.key(XK_Control_L, true);
  // Longer than the hand's pace: on a busy machine the key listener's thread
  // may run a moment after the button listener's.
  std::this_thread::sleep_for(400ms);
  client.click(820, 220, 8);
  client.key(XK_Control_L, false);
  pause();
  client.move(830, 230);
  client.button(1, true);
  std::this_thread::sleep_for(500ms);  // the long press itself
  client.button(1, false);
  pause();
  client.move(840, 240);
  client.button(1, true);
  client.move(870, 260);
  client.move(900, 300);
  client.button(1, false);
  pause();
  client.key(XK_Shift_L, true);
  client.tap(XK_h);
  client.key(XK_Shift_L, false);
  client.tap(XK_i);
  euro.tap();
  client.key(XK_Control_L, true);
  client.tap(XK_s);
  client.key(XK_Control_L, false);
  client.tap(XK_Return);
  // The play hotkey is never recorded either.
  client.tap(XK_F9);
  pause();
  // Without --keys no typing listener ever started.
  EXPECT_EQ(client.live_record_contexts(run.pid()), c.contexts);
  if (c.stop_by_ctrl_c) {
    // Ctrl+C in the terminal: the key listener hears it, then the signal comes.
    client.key(XK_Control_L, true);
    client.tap(XK_c);
    client.key(XK_Control_L, false);
    pause();
    run.signal(SIGINT);
  } else {
    client.tap(XK_F6);
  }
  ASSERT_EQ(run.wait(), c.exit_status) << run.err();
  EXPECT_EQ(run.out(), std::to_string(c.steps.size()) + "\n");

  // What holds typed keys is the user's alone; a recording of clicks gets
  // the umask's permissions like any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool keys = std::find(c.args.begin(), c.args.end(), "--keys") != c.args.end();
  struct stat st {};
  ASSERT_EQ(::stat((folder_ / "out.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, keys ? 0600u : (0666u & ~mask));

  auto parsed = steps::read_json(slurp(folder_ / "out.json"));
  ASSERT_TRUE(parsed.ok) << steps::describe(parsed.error);
  const auto& list = parsed.value.as_array();
  ASSERT_EQ(list.size(), c.steps.size()) << slurp(folder_ / "out.json");
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Expected& e = c.steps[i];
    const auto& step = list[i].as_object();
    EXPECT_EQ(step.find("action_type")->as_string(), e.action);
    EXPECT_EQ(step.find("x")->as_int(), e.x);
    EXPECT_EQ(step.find("y")->as_int(), e.y);
    EXPECT_TRUE(step.find("delay_before_this_click")->is_float());
    if (std::string(e.member) == "hold") {
      const auto* hold = step.find("hold");
      ASSERT_TRUE(hold && hold->is_float());
      EXPECT_GT(hold->as_float(), 0.3);
      EXPECT_LT(hold->as_float(), 5.0);
    } else if (*e.member) {
      const auto* value = step.find(e.member);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(*value, steps::read_json(e.value).value);
    }
    // Short presses keep no hold.
    if (std::string(e.member) != "hold") {
      EXPECT_EQ(step.find("hold"), nullptr);
    }
  }
}

constexpr const char* keys_status =
    "Recording clicks and keys... click around, then press F6 or Ctrl+C to stop. What you type, "
    "passwords included, is saved in a file only you can read.";

INSTANTIATE_TEST_SUITE_P(
    Table, RecordWhat,
    testing::Values(
        RecordCase{"ClicksOnly",
                   {"record", "out.json"},
                   "Recording... click around, then press F6 or Ctrl+C to stop",
                   3,
                   false,
                   0,
                   pointer_steps},
        RecordCase{"Keys", {"record", "--keys", "out.json"}, keys_status, 4, false, 0, with_keys()},
        RecordCase{"KeysStoppedByCtrlC",
                   {"record", "out.json", "--keys"},
                   keys_status,
                   4,
                   true,
                   130,
                   with_keys()}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

}  // namespace
