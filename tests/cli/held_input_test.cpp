// Nothing held after the program ends, however it ends: the real `play` is
// killed or stopped in the middle of a hold and of a long Type step, and the
// private X server is asked afterwards which buttons and keys are down and
// what its keyboard map holds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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
using cli_test::ProgramRun;
using cli_test::slurp;

// A text that takes far longer to type than any bound below: it opens with a
// character that the US layout lacks, so that a keycode is lent the moment
// typing starts, and holds capitals, which take Shift.
std::string long_text() {
  std::string text = "\xe2\x82\xac";  // €
  const std::string words = "The quick brown fox jumps over the lazy dog. \xc3\xbc ";
  while (text.size() < 4'000'000) text += words;
  return text;
}

std::string type_script() {
  return R"([{"action_type": "Type", "delay_before_this_click": 0, "text": ")" + long_text() +
         R"("}])";
}

// The guard that the program started, found by its parent and name.
pid_t guard_of(pid_t program) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = slurp(entry.path() / "stat");
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (stat.substr(open + 1, close - open - 1) != "tumblewick-grd") continue;
    const pid_t parent = std::atoi(stat.c_str() + close + 4);  // ") S <ppid>"
    if (parent == program) return std::stoi(name);
  }
  return 0;
}

// Gone, or a zombie that nobody has reaped yet: either way it does nothing more.
bool ended(pid_t pid) {
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close == std::string::npos || stat[close + 2] == 'Z';
}

class HeldInput : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override { setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // Nothing down and the keyboard map as it was before the run.
  ::testing::AssertionResult left_clean(const test::X11Client& client,
                                        const std::vector<KeySym>& map_before) {
    const bool clean = test::eventually(
        [&] {
          return !client.any_key_down() && !client.is_button_down(1) &&
                 client.keyboard_map() == map_before;
        },
        5s);
    if (clean) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "keys down: " << client.any_key_down()
           << ", button 1 down: " << client.is_button_down(1)
           << ", keyboard map as before: " << (client.keyboard_map() == map_before);
  }

  static test::PrivateXvfb* xvfb_;
  test::WorkFolder work_{"tumblewick-held", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
};
test::PrivateXvfb* HeldInput::xvfb_ = nullptr;

// SIGKILL leaves the program no way to let go; its guard does, and then ends.
TEST_F(HeldInput, AKilledPlayLeavesNothingDownAndNoKeycodeLent) {
  test::X11Client client;
  const std::vector<KeySym> map_before = client.keyboard_map();
  struct Case {
    const char* what;
    std::string script;
    std::function<bool()> under_way;
  };
  const Case cases[] = {
      {"a Shift Click held for 30 s",
       R"([{"x": 400, "y": 300, "action_type": "Shift Click", "hold": 30, "delay_before_this_click": 0}])",
       [&] { return client.is_button_down(1) && client.is_down(XK_Shift_L); }},
      {"a long Type step", type_script(), [&] { return client.keyboard_map() != map_before; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("script.json", c.script);
    ProgramRun run(folder_, {"play", "script.json"});
    ASSERT_TRUE(test::eventually(c.under_way, 30s)) << run.err();
    pid_t guard = 0;
    ASSERT_TRUE(test::eventually([&] { return (guard = guard_of(run.pid())) > 0; }, 5s));
    run.signal(SIGKILL);
    EXPECT_EQ(run.wait(), 128 + SIGKILL);
    EXPECT_TRUE(left_clean(client, map_before)) << run.err();
    EXPECT_TRUE(test::eventually([&] { return ended(guard); }, 5s)) << "the guard outlived its job";
  }
}

// The checks above could pass on a server that forgot a dead client's
// keyboard map by itself: it does not.
TEST_F(HeldInput, AKeycodeThatAClientMappedStaysMappedAfterItIsKilled) {
  test::X11Client client;
  const std::vector<KeySym> map_before = client.keyboard_map();
  const pid_t child = fork();
  if (child == 0) {
    test::X11Client own;
    test::SpareKey lent(own, XK_EuroSign);
    raise(SIGKILL);  // before the key is emptied again
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<KeySym> map_after = client.keyboard_map();
  EXPECT_NE(map_after, map_before);
  // Emptied again here, for the tests after this one.
  int min = 0, max = 0;
  XDisplayKeycodes(client.get(), &min, &max);
  const std::size_t per = map_before.size() / static_cast<std::size_t>(max - min + 1);
  for (int code = min; code <= max; ++code) {
    const std::size_t row = static_cast<std::size_t>(code - min) * per;
    if (!std::equal(map_before.begin() + row, map_before.begin() + row + per,
                    map_after.begin() + row))
      XChangeKeyboardMapping(client.get(), KeyCode(code), static_cast<int>(per),
                             const_cast<KeySym*>(map_before.data() + row), 1);
  }
  XSync(client.get(), False);
  EXPECT_EQ(client.keyboard_map(), map_before);
}

// A stop request, the stop key or a signal, ends a long Type step at once,
// gives the lent keycode back and says what ended the run.
TEST_F(HeldInput, AStopEndsALongTypeAtOnceAndSaysSo) {
  test::X11Client client;
  const std::vector<KeySym> map_before = client.keyboard_map();
  struct Case {
    const char* how;
    int signal_sent;  // 0: the stop key, F9
    int status;
    const char* line;
  };
  const Case cases[] = {
      {"F9", 0, 0, "Stopped: F9 pressed.\n"},
      {"SIGTERM", SIGTERM, 128 + SIGTERM, "Stopped: SIGTERM received.\n"},
      {"SIGINT", SIGINT, 128 + SIGINT, "Stopped: SIGINT received.\n"},
  };
  write("type.json", type_script());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ProgramRun run(folder_, {"play", "type.json"});
    ASSERT_TRUE(test::eventually([&] { return client.keyboard_map() != map_before; }, 30s))
        << run.err();
    if (c.signal_sent)
      run.signal(c.signal_sent);
    else
      client.tap(XK_F9);
    // The whole text would take half a minute more.
    EXPECT_EQ(run.wait(3s), c.status) << run.err();
    EXPECT_NE(run.err().find(c.line), std::string::npos) << run.err();
    EXPECT_EQ(run.err().find("Playback finished!"), std::string::npos) << run.err();
    EXPECT_TRUE(left_clean(client, map_before)) << run.err();
  }
}

}  // namespace
