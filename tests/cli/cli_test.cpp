// The command line of the real program, under a private Xvfb: what it clicks
// is watched on the RECORD extension, what it records is made with XTEST.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "platform/private_xvfb.h"
#include "platform/x11_client.h"
#include "steps/json_read.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string program = TUMBLEWICK_BINARY_DIR "/tumblewick";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run of the program in its own folder, with standard output and error kept
// in files there.
class ProgramRun {
public:
  ProgramRun(const fs::path& folder, std::vector<std::string> args, bool with_display = true)
      : folder_(folder) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!with_display && entry.rfind("DISPLAY=", 0) == 0) continue;
      env_text.push_back(entry);
    }
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status, or -1 when it has not ended within the timeout.
  int wait(std::chrono::seconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  void signal(int number) { kill(pid_, number); }
  std::string out() const { return slurp(folder_ / "stdout.txt"); }
  std::string err() const { return slurp(folder_ / "stderr.txt"); }
  // Waits until standard error holds `text`.
  bool wait_for_err(const std::string& text, std::chrono::seconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (err().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

private:
  fs::path folder_;
  pid_t pid_ = 0;
};

struct Press {
  int x, y, button;
};

// Watches presses and Shift on the display, as the user's desktop sees them.
class Observer {
public:
  Observer() : backend_(platform::make_input_backend()) {
    mouse_ = backend_->listen_mouse({[this](int x, int y, platform::MouseButton b, bool pressed) {
                                       std::lock_guard lock(mutex_);
                                       if (pressed) {
                                         presses_.push_back({x, y, b.number});
                                         events_.push_back("press");
                                       }
                                       return platform::Listen::go_on;
                                     },
                                     {}});
    keys_ = backend_->listen_keys(
        {[this](platform::Key k) {
           std::lock_guard lock(mutex_);
           if (k == platform::Key::shift_l || k == platform::Key::shift_r) events_.push_back("shift down");
           return platform::Listen::go_on;
         },
         [this](platform::Key k) {
           std::lock_guard lock(mutex_);
           if (k == platform::Key::shift_l || k == platform::Key::shift_r) events_.push_back("shift up");
           return platform::Listen::go_on;
         }});
  }
  std::vector<Press> presses() {
    std::lock_guard lock(mutex_);
    return presses_;
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool wait_for_presses(std::size_t count, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (presses().size() >= count) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

private:
  std::unique_ptr<platform::InputBackend> backend_;
  std::unique_ptr<platform::Listener> mouse_;
  std::unique_ptr<platform::Listener> keys_;
  std::mutex mutex_;
  std::vector<Press> presses_;
  std::vector<std::string> events_;
};

class CommandLine : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tumblewick-cli-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }

  static test::PrivateXvfb* xvfb_;
  fs::path folder_;
};
test::PrivateXvfb* CommandLine::xvfb_ = nullptr;

const char* three_steps = R"([
  {"x": 700, "y": 100, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.0},
  {"x": 710, "y": 120, "button": "Button.right", "action_type": "Right Click", "delay_before_this_click": 0.1},
  {"x": 720, "y": 140, "button": "Button.left", "action_type": "Shift Click", "delay_before_this_click": 0.1}
])";

TEST_F(CommandLine, PlayClicksTheScriptAndExitsZero) {
  Observer observer;
  write("script.json", three_steps);
  ProgramRun run(folder_, {"play", "script.json"});
  ASSERT_EQ(run.wait(), 0) << run.err();

  const auto presses = observer.presses();
  ASSERT_EQ(presses.size(), 3u);
  EXPECT_EQ((std::vector<int>{presses[0].x, presses[0].y, presses[0].button}), (std::vector<int>{700, 100, 1}));
  EXPECT_EQ((std::vector<int>{presses[1].x, presses[1].y, presses[1].button}), (std::vector<int>{710, 120, 3}));
  EXPECT_EQ((std::vector<int>{presses[2].x, presses[2].y, presses[2].button}), (std::vector<int>{720, 140, 1}));
  EXPECT_EQ(observer.events(),
            (std::vector<std::string>{"press", "press", "shift down", "press", "shift up"}));
  const std::string err = run.err();
  EXPECT_NE(err.find("Starting in 3 seconds...\n"), std::string::npos);
  EXPECT_NE(err.find("Playing run 1 of 1\n"), std::string::npos);
  EXPECT_NE(err.find("Playback finished!\n"), std::string::npos);
}

TEST_F(CommandLine, InterruptedEndlessPlayExits130WithNoKeyDown) {
  Observer observer;
  write("shift.json", R"([{"x": 730, "y": 150, "action_type": "Shift Click", "delay_before_this_click": 0}])");
  ProgramRun run(folder_, {"play", "shift.json", "--repeat", "0"});
  ASSERT_TRUE(observer.wait_for_presses(3, 30s)) << run.err();
  run.signal(SIGINT);
  EXPECT_EQ(run.wait(), 130) << run.err();
  test::X11Client client;
  EXPECT_FALSE(client.any_key_down());
  const auto events = observer.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "shift up");
}

TEST_F(CommandLine, PlaybackErrorExitsOne) {
  write("nodelay.json", R"([{"x": 740, "y": 160}])");
  ProgramRun run(folder_, {"play", "nodelay.json"});
  EXPECT_EQ(run.wait(), 1);
  EXPECT_NE(run.err().find("Playback stopped due to an error: "), std::string::npos) << run.err();
}

TEST_F(CommandLine, FilesThatCannotBeUsedExitTwoAndSayWhere) {
  write("broken.json", "[\n  {\"x\": 1,,}\n]");
  write("object.json", "{\"x\": 1}");
  struct Case {
    std::string file;
    std::string message;
  };
  for (const Case& c : {Case{"broken.json", "line 2, column 11"}, Case{"object.json", "not a script"},
                        Case{"missing.json", "cannot read missing.json"}}) {
    ProgramRun run(folder_, {"play", c.file});
    EXPECT_EQ(run.wait(), 2) << c.file;
    EXPECT_NE(run.err().find(c.message), std::string::npos) << c.file << ": " << run.err();
  }
}

TEST_F(CommandLine, UsageErrorsExitTwoAndHelpExitsZero) {
  {
    ProgramRun run(folder_, {"--help"});
    EXPECT_EQ(run.wait(), 0);
    EXPECT_NE(run.out().find("tumblewick play FILE"), std::string::npos);
    EXPECT_NE(run.out().find("tumblewick record FILE"), std::string::npos);
  }
  {
    ProgramRun run(folder_, {"--version"});
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(run.out().rfind("tumblewick ", 0), 0u);
  }
  const std::vector<std::vector<std::string>> wrong = {
      {"bogus"}, {"play"}, {"play", "a.json", "b.json"}, {"play", "a.json", "--repeat", "2.0"},
      {"play", "a.json", "--repeat"}, {"play", "a.json", "--fast"}, {"record"}, {"--help", "x"}};
  for (const auto& args : wrong) {
    ProgramRun run(folder_, args);
    EXPECT_EQ(run.wait(), 2) << args.front();
    EXPECT_NE(run.err().find("Try 'tumblewick --help'."), std::string::npos) << run.err();
  }
}

TEST_F(CommandLine, WithoutADisplayPlaySaysWhyAndExitsOne) {
  write("script.json", three_steps);
  ProgramRun run(folder_, {"play", "script.json"}, /*with_display=*/false);
  EXPECT_EQ(run.wait(), 1);
  EXPECT_FALSE(run.err().empty());
}

// Clicks made with XTEST while `record` runs, then the way to stop it.
void record_and_stop(const std::function<void(ProgramRun&, test::X11Client&)>& stop, int expected_status,
                     const fs::path& folder) {
  ProgramRun run(folder, {"record", "out.json"});
  ASSERT_TRUE(run.wait_for_err("press F6 or Ctrl+C to stop")) << run.err();
  std::this_thread::sleep_for(500ms);  // the recording's listeners start on its worker
  test::X11Client client;
  auto click = [&](int x, int y, unsigned button) {
    XTestFakeMotionEvent(client.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent(client.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(client.get(), button, False, CurrentTime);
    XSync(client.get(), False);
    std::this_thread::sleep_for(200ms);
  };
  click(800, 200, 1);
  client.key(XK_Shift_L, true);
  // Keys and presses reach the recording on two listeners; a person holds
  // Shift a moment before clicking, and so does this test.
  std::this_thread::sleep_for(200ms);
  click(810, 210, 1);
  client.key(XK_Shift_L, false);
  click(820, 220, 3);
  stop(run, client);
  ASSERT_EQ(run.wait(), expected_status) << run.err();
  EXPECT_EQ(run.out(), "3\n");

  auto parsed = steps::read_json(slurp(folder / "out.json"));
  ASSERT_TRUE(parsed.ok) << steps::describe(parsed.error);
  const auto& list = parsed.value.as_array();
  ASSERT_EQ(list.size(), 3u);
  const std::vector<std::tuple<int, int, std::string, std::string>> expected = {
      {800, 200, "Button.left", "Left Click"},
      {810, 210, "Button.left", "Shift Click"},
      {820, 220, "Button.right", "Right Click"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& step = list[i].as_object();
    EXPECT_EQ(step.find("x")->as_int(), std::get<0>(expected[i]));
    EXPECT_EQ(step.find("y")->as_int(), std::get<1>(expected[i]));
    EXPECT_EQ(step.find("button")->as_string(), std::get<2>(expected[i]));
    EXPECT_EQ(step.find("action_type")->as_string(), std::get<3>(expected[i]));
    EXPECT_TRUE(step.find("delay_before_this_click")->is_float());
  }
  EXPECT_FALSE(fs::exists(folder / "my_first_script.json"));
}

TEST_F(CommandLine, RecordStoppedByF6WritesTheSteps) {
  record_and_stop([](ProgramRun&, test::X11Client& client) { client.tap(XK_F6); }, 0, folder_);
}

TEST_F(CommandLine, RecordStoppedBySigtermWritesTheSteps) {
  record_and_stop([](ProgramRun& run, test::X11Client&) { run.signal(SIGTERM); }, 143, folder_);
}

}  // namespace
