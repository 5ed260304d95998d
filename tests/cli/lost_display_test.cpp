// The window and the preview without their display: an X server that goes
// away under a fresh window, idle and while it records, and a DISPLAY or
// WAYLAND_DISPLAY that names nothing. Each ends once, with status 1 and the
// program's own line, never with a core dump, and leaves no socket behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <X11/keysym.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
using cli_test::ProgramRun;
using cli_test::slurp;

std::size_t times_in(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A display number that no X server of this machine serves.
std::string absent_display() {
  for (int n = 249;; ++n) {
    const std::string number = std::to_string(n);
    if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
}

class LostDisplay : public testing::Test {
protected:
  // Each run in a folder of its own, with a runtime folder of the test's.
  std::unique_ptr<ProgramRun> start(const std::string& name, std::vector<std::string> args,
                                    std::vector<std::string> env, bool with_display = true) {
    const fs::path folder = folder_ / name;
    fs::create_directories(folder);
    std::ofstream(folder / "one.json") << R"([{"x": 10, "y": 10, "delay_before_this_click": 0}])";
    env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    env.push_back("TUMBLEWICK_REPORT_WINDOW=1");
    return std::make_unique<ProgramRun>(folder, std::move(args), with_display, std::move(env));
  }
  std::vector<fs::path> sockets() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(runtime_))
      if (entry.is_socket()) found.push_back(entry.path());
    return found;
  }

  test::WorkFolder work_{"tumblewick-lost-display", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
  const fs::path runtime_ = [this] {
    const fs::path runtime = folder_ / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    return runtime;
  }();
};

// Qt's handler and Xlib's on the listeners' threads each called exit(), and
// the process died of a segmentation fault with the recording lost.
TEST_F(LostDisplay, TheXServerGoingAwayEndsTheWindowOnceAndKeepsTheRecording) {
  const std::vector<std::pair<int, int>> points = {{700, 300}, {800, 450}, {900, 600}};
  for (const bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "while recording" : "idle");
    auto xvfb = std::make_unique<test::PrivateXvfb>();
    const std::string display = xvfb->display();
    const std::string name = recording ? "recording" : "idle";
    auto window = start(name, {}, {"QT_QPA_PLATFORM=xcb"});
    ASSERT_TRUE(window->wait_for_out("place record_button")) << window->out() << window->err();
    ASSERT_EQ(sockets().size(), 1u);
    if (recording) {
      test::X11Client user;
      user.tap(XK_F6);
      ASSERT_TRUE(window->wait_for_out("status Recording")) << window->out();
      // The hotkeys' context, then the recording's buttons and modifiers.
      ASSERT_TRUE(
          test::eventually([&] { return user.live_record_contexts(window->pid()) >= 3; }, 20s));
      for (const auto& [x, y] : points) user.click(x, y);
      ASSERT_TRUE(window->wait_for_out("rows " + std::to_string(points.size()))) << window->out();
    }
    xvfb.reset();

    EXPECT_EQ(window->wait(20s), 1) << window->err();
    const std::string err = window->err();
    EXPECT_EQ(times_in(err, "tumblewick: lost the display " + display + "\n"), 1u) << err;
    EXPECT_EQ(err.find("The X11 connection broke"), std::string::npos) << err;
    EXPECT_TRUE(sockets().empty()) << sockets().front();
    const fs::path saved = folder_ / name / "my_first_script.json";
    if (!recording) {
      EXPECT_FALSE(fs::exists(saved));
      continue;
    }
    EXPECT_NE(err.find("tumblewick: the recording so far was saved\n"), std::string::npos) << err;
    const QJsonArray steps =
        QJsonDocument::fromJson(QByteArray::fromStdString(slurp(saved))).array();
    ASSERT_EQ(steps.size(), static_cast<qsizetype>(points.size())) << slurp(saved);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(steps[static_cast<qsizetype>(i)]["x"].toInt(), points[i].first);
      EXPECT_EQ(steps[static_cast<qsizetype>(i)]["y"].toInt(), points[i].second);
    }
  }
}

// `tumblewick record` lost every click when its X server went away: the
// listener's thread ended the process before anything was written.
TEST_F(LostDisplay, TheXServerGoingAwayKeepsTheClicksOfACommandLineRecording) {
  auto xvfb = std::make_unique<test::PrivateXvfb>();
  const std::string display = xvfb->display();
  auto run = start("record", {"record", "clicks.json"}, {});
  ASSERT_TRUE(run->wait_for_err("to stop.")) << run->err();
  const std::vector<std::pair<int, int>> points = {{300, 200}, {640, 480}};
  {
    test::X11Client user;
    // The stop key's context, then the recording's buttons and modifiers.
    ASSERT_TRUE(test::eventually([&] { return user.live_record_contexts(run->pid()) >= 3; }, 20s))
        << run->err();
    for (const auto& [x, y] : points) user.click(x, y);
    ASSERT_TRUE(run->wait_for_out("rows " + std::to_string(points.size()))) << run->out();
  }
  xvfb.reset();

  EXPECT_EQ(run->wait(20s), 1) << run->err();
  EXPECT_NE(run->err().find("tumblewick: the recording so far was saved\ntumblewick: lost the "
                            "display " +
                            display + "\n"),
            std::string::npos)
      << run->err();
  const fs::path saved = folder_ / "record" / "clicks.json";
  const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(slurp(saved))).array();
  ASSERT_EQ(steps.size(), static_cast<qsizetype>(points.size())) << slurp(saved);
  EXPECT_EQ(steps[1]["x"].toInt(), 640);
  EXPECT_EQ(steps[1]["y"].toInt(), 480);
}

// The toolkit aborted with a core dump and "Reinstalling the application may
// fix this problem".
TEST_F(LostDisplay, ADisplayThatIsNotThereIsSaidAndEndsWithStatusOne) {
  const std::string x = absent_display();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool
        x_display;  // DISPLAY names the absent X server; otherwise WAYLAND_DISPLAY a missing socket
    std::string says;
  };
  const std::string no_x = "tumblewick: cannot open the display " + x +
                           ": no X server answers there\n";
  const std::string no_wayland =
      "tumblewick: cannot open the display tumblewick-nowhere: no Wayland compositor answers "
      "there\n";
  const Case cases[] = {
      {"window on X", {}, true, no_x},
      {"preview on X", {"preview", "one.json"}, true, no_x},
      {"window on Wayland", {}, false, no_wayland},
      {"preview on Wayland", {"preview", "one.json"}, false, no_wayland},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = {"QT_QPA_PLATFORM="};
    if (c.x_display)
      env.push_back("DISPLAY=" + x);
    else
      env.push_back("WAYLAND_DISPLAY=tumblewick-nowhere");
    // An empty QT_QPA_PLATFORM leaves the platform to the program, as unset.
    auto run = start("case" + std::to_string(n++), c.args, env, c.x_display);
    EXPECT_EQ(run->wait(), 1) << run->err();
    EXPECT_NE(run->err().find(c.says), std::string::npos) << run->err();
    EXPECT_EQ(run->err().find("Reinstalling"), std::string::npos) << run->err();
    EXPECT_TRUE(sockets().empty()) << sockets().front();
  }
}

}  // namespace
