// One window per desktop session, with real processes on a private Xvfb: a
// second start hands its file to the window already open, a start gets past
// a socket that nobody serves, and a command-line run owns its hotkey while a
// window is open.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

const char* six_steps = R"([
  {"x": 600, "y": 500, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 610, "y": 500, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 620, "y": 500, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 630, "y": 500, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 640, "y": 500, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 650, "y": 500, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1}
])";

class Instances : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  // Each run in a folder of its own (its output files are named alike), all
  // of them in one desktop session: one display, one runtime folder.
  std::unique_ptr<ProgramRun> start(const std::string& name, std::vector<std::string> args) {
    const fs::path folder = folder_ / name;
    fs::create_directories(folder);
    std::ofstream(folder / "six.json") << six_steps;
    return std::make_unique<ProgramRun>(
        folder, std::move(args), true,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.string(),
                                 "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                 "QT_QPA_PLATFORM=xcb", "TUMBLEWICK_REPORT_WINDOW=1"});
  }
  // The window is up once it has been painted.
  static bool painted(ProgramRun& window) { return window.wait_for_out("place record_button"); }
  fs::path socket_path() const { return runtime_ / ("tumblewick-" + xvfb_->display() + ".socket"); }

  static test::PrivateXvfb* xvfb_;
  test::WorkFolder work_{"tumblewick-instances", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
  const fs::path runtime_ = [this] {
    const fs::path runtime = folder_ / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    return runtime;
  }();
};
test::PrivateXvfb* Instances::xvfb_ = nullptr;

TEST_F(Instances, ASecondStartHandsItsFileToTheFirstWindowAndEnds) {
  auto first = start("first", {});
  ASSERT_TRUE(painted(*first)) << first->out() << first->err();
  struct stat st {};
  ASSERT_EQ(::stat(socket_path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the user's alone";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string status;  // what the first window then says; empty: nothing new
  };
  const Case cases[] = {
      {"plain", {}, ""},
      {"relative",
       {"six.json"},
       "status Loaded 6 clicks from " + (folder_ / "relative" / "six.json").string()},
      {"absolute",
       {(folder_ / "absolute" / "six.json").string()},
       "status Loaded 6 clicks from " + (folder_ / "absolute" / "six.json").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto second = start(c.name, c.args);
    EXPECT_EQ(second->wait(15s), 0) << second->err();
    EXPECT_EQ(second->out(), "") << "the second start opened no window of its own";
    if (!c.status.empty()) {
      EXPECT_TRUE(first->wait_for_out(c.status)) << first->out();
    }
  }
  // Through all of it the first window went on running.
  EXPECT_EQ(first->wait(0s), -1);
}

// A socket file that nobody serves (a window that crashed) or a window that
// never answers: the start opens its window anyway, with its file loaded.
TEST_F(Instances, AStartGetsPastAStaleSocketAndAWindowThatDoesNotAnswer) {
  for (const bool answers_never : {false, true}) {
    SCOPED_TRACE(answers_never ? "a window that does not answer" : "a stale socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path().c_str());
    ::unlink(address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (answers_never) {
      ASSERT_EQ(::listen(fd, 4), 0);
    } else {
      ::close(fd);  // the file stays, and nobody listens on it
    }

    auto window = start(answers_never ? "hung" : "stale", {"six.json"});
    EXPECT_TRUE(window->wait_for_out("status Loaded 6 clicks from six.json"))
        << window->out() << window->err();
    if (answers_never) {
      EXPECT_NE(window->err().find("does not answer"), std::string::npos) << window->err();
      ::close(fd);
      ::unlink(address.sun_path);
    } else {
      // It took the socket over: the next start hands over to it.
      auto next = start("next", {"six.json"});
      EXPECT_EQ(next->wait(15s), 0) << next->err();
      EXPECT_TRUE(window->wait_for_out("status Loaded 6 clicks from " +
                                       (folder_ / "next" / "six.json").string()))
          << window->out();
    }
    window->signal(SIGTERM);
    window->wait();
  }
}

// `tumblewick FILE` opens the window with FILE loaded, or empty with the
// loader's own warning when the file cannot be used.
TEST_F(Instances, AFileGivenAloneOpensTheWindowWithItLoaded) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;  // nothing: no such file
    std::string says;
  };
  const Case cases[] = {
      {"good", "six.json", nullptr, "status Loaded 6 clicks from six.json"},
      {"missing", "gone.json", nullptr, "warning Cannot load script: gone.json cannot open"},
      {"broken", "broken.json", "[{\"x\": 1},]",
       "warning Cannot load script: broken.json not valid JSON: line 1, column 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(folder_ / c.name);
    if (c.text) std::ofstream(folder_ / c.name / c.file) << c.text;
    auto window = start(c.name, {c.file});
    ASSERT_TRUE(painted(*window)) << window->err();
    EXPECT_TRUE(window->wait_for_out(c.says)) << window->out();
    if (std::string(c.name) != "good") {
      EXPECT_EQ(window->out().find("status Loaded"), std::string::npos);
    }
    window->signal(SIGTERM);
    window->wait();
  }
}

// A command-line run that stops on F9 owns F9 while a window is open: the F9
// that ends the runs does not start the window's playback. Two runs at once
// are allowed, and after them F9 is the window's again.
TEST_F(Instances, ACommandLineRunOwnsItsHotkeyWhileAWindowIsOpen) {
  auto window = start("window", {"six.json"});
  ASSERT_TRUE(window->wait_for_out("status Loaded 6 clicks from six.json")) << window->out();

  Observer observer;
  const std::string script = (folder_ / "window" / "six.json").string();
  auto one = start("one", {"play", script, "--repeat", "0"});
  auto two = start("two", {"play", script, "--repeat", "0"});
  ASSERT_TRUE(test::eventually([&] {
    const std::string out = window->out();
    const auto first = out.find("hold F9");
    return first != std::string::npos && out.find("hold F9", first + 1) != std::string::npos;
  })) << window->out();
  // Both runs click.
  ASSERT_TRUE(one->wait_for_err("Playing run 1")) << one->err();
  ASSERT_TRUE(two->wait_for_err("Playing run 1")) << two->err();
  ASSERT_TRUE(observer.wait_for_presses(4, 30s));

  test::X11Client client;
  client.tap(XK_F9);
  EXPECT_EQ(one->wait(), 0) << one->err();
  EXPECT_EQ(two->wait(), 0) << two->err();
  ASSERT_TRUE(test::eventually([&] {
    const std::string out = window->out();
    const auto first = out.find("release F9");
    return first != std::string::npos && out.find("release F9", first + 1) != std::string::npos;
  })) << window->out();
  EXPECT_EQ(window->out().find("Starting in"), std::string::npos)
      << "the window played on the runs' F9:\n"
      << window->out();

  // The control: with no run left, F9 starts the window's playback.
  client.tap(XK_F9);
  EXPECT_TRUE(window->wait_for_out("status Starting in 3 seconds...")) << window->out();
  client.tap(XK_F9);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A script of a million steps loads while the window goes on answering: its
// status line counts the clicks read. A second file handed over meanwhile
// takes over from it, and the end of the program during the load comes at once.
TEST_F(Instances, AMillionStepScriptLoadsWhileTheWindowAnswers) {
  const fs::path big = folder_ / "big.json";
  {
    std::ofstream out(big);
    out << "[";
    for (int i = 0; i < 1'000'000; ++i)
      out << (i ? ",\n" : "\n") << R"({"x": )" << 100 + i % 1000
          << R"(, "y": 200, "delay_before_this_click": 0.1})";
    out << "\n]";
  }
  {
    SCOPED_TRACE("loaded to the end");
    auto window = start("whole", {big.string()});
    EXPECT_TRUE(window->wait_for_out("status Loaded 1000000 clicks from " + big.string(), 120s))
        << window->out() << window->err();
    // The event loop ran during the load: the count was shown more than once.
    EXPECT_GE(count_of(window->out(), "status Loading "), 2u) << window->out();
    window->signal(SIGTERM);
    window->wait();
  }
  {
    SCOPED_TRACE("a second file handed over during the load");
    auto window = start("taken_over", {big.string()});
    ASSERT_TRUE(window->wait_for_out("status Loading ", 60s)) << window->out();
    auto second = start("second", {"six.json"});
    EXPECT_EQ(second->wait(15s), 0) << second->err();
    EXPECT_TRUE(window->wait_for_out("status Loaded 6 clicks from " +
                                     (folder_ / "second" / "six.json").string()))
        << window->out();
    window->signal(SIGTERM);
    window->wait();
    EXPECT_EQ(window->out().find("status Loaded 1000000"), std::string::npos) << window->out();
  }
  {
    SCOPED_TRACE("ended during the load");
    auto window = start("ended", {big.string()});
    ASSERT_TRUE(window->wait_for_out("status Loading ", 60s)) << window->out();
    window->signal(SIGTERM);
    EXPECT_EQ(window->wait(10s), 143) << window->err();
    EXPECT_EQ(window->out().find("status Loaded"), std::string::npos) << window->out();
  }
}

}  // namespace
