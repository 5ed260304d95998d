// The program on a headless GNOME compositor (mutter) with no X display: it
// plays scripts into a native Wayland window through mutter's remote desktop
// service, pixel-exact on every monitor, with the modifiers held; a process
// that holds a key and ends leaves no key down.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "gnome/headless_mutter.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/input.h"

namespace {

using namespace gnome_test;

// A child of this test program that holds Shift through the backend that the
// session gets, says "held", and ends the way TUMBLEWICK_TEST_HOLDER names once
// told to go on (or waits for a signal).
// The backend stays reachable from here so that the leak checker does not
// count it when the child ends without letting go of it, as it means to.
platform::InputBackend* held_backend = nullptr;

[[noreturn]] void hold_shift_then(const std::string& how) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  auto* backend = held_backend = platform::make_input_backend().release();
  try {
    backend->injector().key_down(platform::ModifierKey::shift);
  } catch (const std::exception& e) {
    std::printf("failed %s\n", e.what());
    std::fflush(stdout);
    _exit(100);
  }
  std::printf("held\n");
  std::fflush(stdout);
  char go;
  if (read(0, &go, 1) != 1) _exit(101);
  if (how == "exit") std::exit(3);
  if (how == "abort") std::abort();
  for (;;) pause();
}

// A child of this test program that says how mutter's remote control session
// of a fresh process brings the pointer to a point.
[[noreturn]] void report_positioning() {
  std::string why_not;
  auto injector = platform::gnome::MutterInjector::connect(why_not);
  if (!injector) {
    std::printf("failed %s\n", why_not.c_str());
    _exit(100);
  }
  try {
    // A key starts the session without a click in any window.
    injector->key_down(platform::ModifierKey::shift);
    injector->key_up(platform::ModifierKey::shift);
  } catch (const std::exception& e) {
    std::printf("failed %s\n", e.what());
    _exit(100);
  }
  const auto positioning = injector->positioning();
  std::printf("%s\n", positioning == platform::gnome::Positioning::absolute ? "absolute"
                      : positioning == platform::gnome::Positioning::corner ? "corner"
                                                                            : "none");
  injector.reset();
  std::fflush(stdout);
  _exit(0);
}

const bool child_mode = [] {
  if (const char* how = std::getenv("TUMBLEWICK_TEST_HOLDER")) hold_shift_then(how);
  if (std::getenv("TUMBLEWICK_TEST_POSITIONING")) report_positioning();
  return false;
}();

std::string script_of(const std::vector<std::tuple<const char*, int, int>>& steps) {
  std::string script = "[";
  for (const auto& [action, x, y] : steps) {
    if (script.size() > 1) script += ",\n";
    script += std::string(R"({"x": )") + std::to_string(x) + R"(, "y": )" + std::to_string(y) +
              R"(, "action_type": ")" + action + R"(", "delay_before_this_click": 0.05})";
  }
  return script + "]";
}

class OnMutter : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tumblewick-gnome-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
  }
  std::unique_ptr<Child> tumblewick(const HeadlessMutter& mutter, std::vector<std::string> args) {
    args.insert(args.begin(), TUMBLEWICK_BINARY_DIR "/tumblewick");
    return std::make_unique<Child>(args, mutter.client_env(), folder_ / "tumblewick.txt", folder_);
  }
  std::string program_output() const { return slurp(folder_ / "tumblewick.txt"); }

  fs::path folder_;
};

class OnOneMonitor : public OnMutter {
protected:
  static void SetUpTestSuite() {
    mutter_ = new HeadlessMutter();
    // This process's own clicks go to this mutter.
    setenv("DBUS_SESSION_BUS_ADDRESS", mutter_->bus_address().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(mutter_->error().empty()) << mutter_->error();
    OnMutter::SetUp();
  }
  static inline HeadlessMutter* mutter_ = nullptr;
};

// A desktop with no mouse at all: the windows get a pointer only once a
// run's own remote control device is there, and it goes again with the run.
// The first click of every fresh run still lands where it was sent.
class WithNoInputDevice : public OnMutter {
protected:
  static void SetUpTestSuite() { mutter_ = new HeadlessMutter({"1280x1024"}, true, false); }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(mutter_->error().empty()) << mutter_->error();
    OnMutter::SetUp();
  }
  static inline HeadlessMutter* mutter_ = nullptr;
};

TEST_F(WithNoInputDevice, EveryFreshRunsFirstClickLands) {
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  constexpr int RUNS = 6;
  for (int run = 0; run < RUNS; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    const int x = 100 + 60 * run;
    write("script.json", script_of({{"Left Click", x, 300}}));
    auto program = tumblewick(*mutter_, {"play", "script.json"});
    ASSERT_EQ(program->wait_exit(60s), 0) << program_output();
    ASSERT_TRUE(window.wait_for_presses(static_cast<std::size_t>(run) + 1, 5s))
        << "the click was lost\n"
        << window.output() << program_output();
    EXPECT_EQ(window.presses().back(), (Press{x, 300, "left", "none"})) << window.output();
  }
}

TEST_F(OnOneMonitor, PlayClicksTheNativeWindowAtEveryStepWithItsButtonAndModifier) {
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  const ActionsPlayed played = every_action_played();
  write("script.json", played.script);
  auto run = tumblewick(*mutter_, {"play", "script.json"});
  EXPECT_EQ(run->wait_exit(60s), 0) << program_output();
  ASSERT_TRUE(window.wait_for_presses(played.expected.size()))
      << window.output() << program_output();
  EXPECT_EQ(window.presses(), played.expected) << program_output();
}

TEST_F(OnOneMonitor, AStepOffTheMonitorStopsThePlaybackBeforeItIsClicked) {
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  write("script.json", script_of({{"Left Click", 10, 10}, {"Left Click", 1280, 10}}));
  auto run = tumblewick(*mutter_, {"play", "script.json"});
  EXPECT_NE(run->wait_exit(60s), 0) << program_output();
  EXPECT_NE(program_output().find("(1280, 10)"), std::string::npos) << program_output();
  EXPECT_NE(program_output().find("outside every screen"), std::string::npos) << program_output();
  EXPECT_TRUE(window.wait_for_presses(1)) << program_output();
  EXPECT_EQ(window.presses(), (std::vector<Press>{{10, 10, "left", "none"}})) << program_output();
}

// A process that holds Shift through mutter and ends, in whichever way,
// leaves it up: mutter ends the process's session and lets go of its keys.
TEST_F(OnOneMonitor, ShiftHeldByAProcessIsUpAfterItEnds) {
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  struct Case {
    const char* how;
    int signal_sent;  // 0: the child ends by itself once told to go on
  };
  const Case cases[] = {
      {"signal", SIGTERM}, {"signal", SIGINT}, {"signal", SIGKILL}, {"exit", 0}, {"abort", 0}};
  std::string why_not;
  auto clicker = platform::gnome::MutterInjector::connect(why_not);
  ASSERT_TRUE(clicker) << why_not;
  auto click = [&] {
    const std::size_t before = window.presses().size();
    clicker->click(30, 40, platform::left_button);
    return window.wait_for_presses(before + 1, 2s);
  };
  // A window that has just appeared may still be on its way in (mutter's
  // opening effect, during which a click lands off its place): clicks count
  // from the first that reaches it where it was sent.
  ASSERT_TRUE(eventually(
      [&] {
        return click() && window.presses().back() == Press{30, 40, "left", "none"};
      },
      20s))
      << window.output() << mutter_->log();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.signal_sent));
    auto env = mutter_->client_env({std::string("TUMBLEWICK_TEST_HOLDER=") + c.how});
    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    pid_t holder = 0;
    ASSERT_EQ(posix_spawn(&holder, program, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    char said[64] = {};
    const ssize_t n = read(out[0], said, sizeof said - 1);
    close(out[0]);
    ASSERT_EQ(std::string(said, n > 0 ? n : 0), "held\n");
    // Shift is down for every window: another program's click carries it.
    ASSERT_TRUE(click()) << window.output();
    EXPECT_EQ(window.presses().back(), (Press{30, 40, "left", "shift"}));
    [[maybe_unused]] auto written = ::write(in[1], "g", 1);
    close(in[1]);
    if (c.signal_sent) ::kill(holder, c.signal_sent);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    // mutter hears of the ended process from the bus in its own time.
    const bool up = eventually(
        [&] { return !click() || window.presses().back().modifiers == "none"; }, 10s);
    EXPECT_TRUE(up);
    EXPECT_EQ(window.presses().back(), (Press{30, 40, "left", "none"})) << window.output();
  }
}

// Two monitors side by side, 1280x1024 and 800x600 from the left, the pointer
// starting on either. With PipeWire the pointer goes to each point on the
// stream of its monitor; without it, by steps from the top-left corner.
struct TwoMonitorCase {
  const char* name;
  bool with_pipewire;
  bool start_on_second;
  const char* positioning;
};

void PrintTo(const TwoMonitorCase& c, std::ostream* out) { *out << c.name; }

class OnTwoMonitors : public ::testing::TestWithParam<TwoMonitorCase> {};

TEST_P(OnTwoMonitors, PlayClicksEachMonitorPixelExact) {
  const TwoMonitorCase& c = GetParam();
  HeadlessMutter mutter({"1280x1024", "800x600"}, c.with_pipewire);
  ASSERT_TRUE(mutter.error().empty()) << mutter.error();
  char pattern[] = "/tmp/tumblewick-gnome-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  {
    Child check({"/proc/self/exe"}, mutter.client_env({"TUMBLEWICK_TEST_POSITIONING=1"}),
                folder / "positioning.txt");
    EXPECT_EQ(check.wait_exit(30s), 0) << slurp(folder / "positioning.txt");
    EXPECT_EQ(slurp(folder / "positioning.txt"), std::string(c.positioning) + "\n") << mutter.log();
  }
  NativeWindow window(mutter.client_env({"QT_QPA_PLATFORM=wayland"}), folder, true);
  ASSERT_TRUE(window.ready()) << window.output() << mutter.log();
  if (c.start_on_second) {
    // A far step ends in the corner of the pointer's monitor, and one to the
    // left from the second's corner crosses to the first; from its corner a
    // step of (1500, 300) crosses to the second monitor. A press there shows
    // where the pointer is.
    ASSERT_TRUE(eventually(
        [&] {
          const std::size_t before = window.presses().size();
          for (const auto& [dx, dy] : {std::pair{-1e6, -1e6}, {-1.0, 0.0}, {-1e6, -1e6}})
            mutter.move_pointer(dx, dy);
          mutter.move_pointer(1500, 300);
          mutter.press_left();
          return window.wait_for_presses(before + 1, 2s) &&
                 window.presses().back() == Press{1500, 300, "left", "none"};
        },
        20s))
        << window.output() << mutter.log();
  }
  const std::size_t before = window.presses().size();
  const std::vector<std::tuple<const char*, int, int>> steps = {
      {"Left Click", 1280, 0},    {"Right Click", 2079, 599}, {"Left Click", 1279, 1023},
      {"Shift Click", 1500, 300}, {"Left Click", 0, 0},       {"Left Click", 1281, 2},
      {"Left Click", 640, 512}};
  std::vector<Press> expected;
  for (const auto& [action, x, y] : steps)
    expected.push_back({x, y, std::string(action) == "Right Click" ? "right" : "left",
                        std::string(action) == "Shift Click" ? "shift" : "none"});
  std::ofstream(folder / "script.json") << script_of(steps);
  {
    Child run({TUMBLEWICK_BINARY_DIR "/tumblewick", "play", "script.json"}, mutter.client_env(),
              folder / "tumblewick.txt", folder);
    EXPECT_EQ(run.wait_exit(60s), 0) << slurp(folder / "tumblewick.txt");
  }
  EXPECT_TRUE(window.wait_for_presses(before + expected.size())) << window.output();
  const std::vector<Press> presses = window.presses();
  EXPECT_EQ(std::vector<Press>(
                presses.begin() + static_cast<std::ptrdiff_t>(std::min(before, presses.size())),
                presses.end()),
            expected)
      << slurp(folder / "tumblewick.txt");
  std::error_code ec;
  fs::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Positioning, OnTwoMonitors,
    ::testing::Values(TwoMonitorCase{"StreamsFromTheFirst", true, false, "absolute"},
                      TwoMonitorCase{"StreamsFromTheSecond", true, true, "absolute"},
                      TwoMonitorCase{"CornerFromTheFirst", false, false, "corner"},
                      TwoMonitorCase{"CornerFromTheSecond", false, true, "corner"}),
    [](const auto& info) { return std::string(info.param.name); });

// Monitors not lined up at either edge: the first, 1280x1024, at (0, 100),
// the second, 800x600, at (1280, 0). Neither top-left corner has a monitor
// on its left or above, so no walk from a corner reaches a known point: the
// clicks are exact through streams and refused without them.
class OnOffsetMonitors : public ::testing::TestWithParam<bool> {};

TEST_P(OnOffsetMonitors, PlayIsExactThroughStreamsAndRefusedWithout) {
  const bool with_pipewire = GetParam();
  HeadlessMutter mutter({"1280x1024", "800x600"}, with_pipewire);
  ASSERT_TRUE(mutter.error().empty()) << mutter.error();
  const std::string refused = mutter.arrange({{0, 100}, {1280, 0}});
  ASSERT_EQ(refused, "");
  char pattern[] = "/tmp/tumblewick-gnome-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  NativeWindow window(mutter.client_env({"QT_QPA_PLATFORM=wayland"}), folder, true);
  ASSERT_TRUE(window.ready()) << window.output() << mutter.log();
  const std::vector<std::tuple<const char*, int, int>> steps = {
      {"Left Click", 1280, 0}, {"Left Click", 0, 100},     {"Right Click", 2079, 599},
      {"Left Click", 0, 1123}, {"Shift Click", 1279, 100}, {"Left Click", 1500, 300}};
  std::vector<Press> expected;
  for (const auto& [action, x, y] : steps)
    expected.push_back({x, y, std::string(action) == "Right Click" ? "right" : "left",
                        std::string(action) == "Shift Click" ? "shift" : "none"});
  std::ofstream(folder / "script.json") << script_of(steps);
  Child run({TUMBLEWICK_BINARY_DIR "/tumblewick", "play", "script.json"}, mutter.client_env(),
            folder / "tumblewick.txt", folder);
  const int status = run.wait_exit(60s);
  const std::string output = slurp(folder / "tumblewick.txt");
  if (with_pipewire) {
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(window.wait_for_presses(expected.size())) << window.output();
    EXPECT_EQ(window.presses(), expected) << output;
  } else {
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("one known corner"), std::string::npos) << output;
    EXPECT_EQ(window.presses(), std::vector<Press>{}) << output;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(Positioning, OnOffsetMonitors, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Streams" : "NoPipeWire");
});

TEST(GnomeBackend, ForcedWhereNoSessionBusAnswersSaysSo) {
  setenv("TUMBLEWICK_INPUT_BACKEND", "gnome", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  auto backend = platform::make_input_backend();
  unsetenv("TUMBLEWICK_INPUT_BACKEND");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string reason = backend->unavailable_reason();
  EXPECT_NE(reason.find("session bus"), std::string::npos) << reason;
  EXPECT_THROW(backend->injector().click(1, 1, platform::left_button), platform::InputError);
}

}  // namespace
