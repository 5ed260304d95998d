// The command line when things go wrong around it: a recording whose file
// cannot be written, a display that goes away during a playback, and the
// words that tell the user how to stop without a window.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "steps/json_read.h"
#include "support/compositor_user.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"
#include "support/x11_client.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::ProgramRun;
using cli_test::slurp;

const char* three_slow_steps = R"([
  {"x": 700, "y": 100, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.2},
  {"x": 710, "y": 120, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.2},
  {"x": 720, "y": 140, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.2}
])";

class CommandLineTrouble : public testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  // Nothing of the user who runs the tests is read or written.
  std::vector<std::string> environment() const {
    return {"XDG_CONFIG_HOME=" + (folder_ / "config").string(),
            "XDG_STATE_HOME=" + (folder_ / "state").string(), "HOME=" + folder_.string()};
  }
  test::WorkFolder work_{"cli-trouble", test::WorkFolder::Enter::no};
  fs::path folder_ = work_.path();

private:
  static test::PrivateXvfb* xvfb_;
};

test::PrivateXvfb* CommandLineTrouble::xvfb_ = nullptr;

// Root may write where nobody else may, so the recordings run as a user of
// their own, who owns the test's folder.
class RecordAsUser : public CommandLineTrouble {
protected:
  void SetUp() override {
    if (geteuid() != 0) return;
    std::string error;
    const passwd* user = test::unprivileged_user("tumblewick-recorder", "", error);
    ASSERT_NE(user, nullptr) << error;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    launcher_ = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                 "--regid=" + std::to_string(gid_), "--clear-groups", "--"};
    ASSERT_EQ(::chown(folder_.c_str(), uid_, gid_), 0);
  }
  fs::path folder_as_user(const std::string& name) {
    const fs::path made = folder_ / name;
    fs::create_directories(made);
    if (geteuid() == 0) {
      EXPECT_EQ(::chown(made.c_str(), uid_, gid_), 0);
    }
    return made;
  }
  ProgramRun record(const std::string& file) {
    return ProgramRun(folder_, {"record", file}, true, environment(), launcher_);
  }

  uid_t uid_ = 0;
  gid_t gid_ = 0;

private:
  std::vector<std::string> launcher_;
};

TEST_F(RecordAsUser, AFileThatCannotBeWrittenIsRefusedBeforeTheRecording) {
  struct Case {
    const char* name;
    std::string file;
    std::string reason;
  };
  folder_as_user("read-only");
  ::chmod((folder_ / "read-only").c_str(), 0555);
  folder_as_user("a-folder.json");
  const Case cases[] = {
      {"a read-only folder", "read-only/x.json",
       "cannot write read-only/x.json: cannot create a file in its folder: Permission denied"},
      {"a missing folder", "missing/x.json",
       "cannot write missing/x.json: cannot create a file in its folder: No such file or "
       "directory"},
      {"a folder in the file's place", "a-folder.json",
       "cannot write a-folder.json: it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run = record(c.file);
    EXPECT_EQ(run.wait(), 2) << run.err();
    EXPECT_EQ(run.err(), "tumblewick: " + c.reason + "\n");
    EXPECT_TRUE(fs::is_empty(folder_ / "read-only"));
    EXPECT_FALSE(fs::exists(folder_ / "state"));
  }
  // The control: the same user records into a folder of their own.
  folder_as_user("writable");
  ProgramRun run = record("writable/x.json");
  ASSERT_TRUE(run.wait_for_err("to stop.")) << run.err();
  run.signal(SIGTERM);
  EXPECT_EQ(run.wait(), 143) << run.err();
  EXPECT_TRUE(fs::exists(folder_ / "writable" / "x.json"));
}

// What stands at the file's name decides whether a recording writes there:
// a regular file, a new name, or a link that is, like the file it points to,
// the user's own. A link another user planted in a shared sticky folder (as
// in /tmp), and a node that is no file, are refused and stay as they were,
// before the recording and at its save alike.
TEST_F(RecordAsUser, ALinkOfAnotherUserOrANodeIsNeverWrittenThrough) {
  const fs::path own = folder_as_user("own");
  const fs::path shared = folder_ / "shared";
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string victim_text = "the victim's own\n";
  std::ofstream(own / "victim.json") << victim_text;
  std::ofstream(folder_ / "others.json") << victim_text;
  ASSERT_EQ(::mkfifo((own / "pipe").c_str(), 0600), 0);
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (own / "socket").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  fs::create_symlink("pipe", own / "to-pipe");
  fs::create_symlink(own / "victim.json", own / "to-victim.json");
  fs::create_symlink(folder_ / "others.json", own / "to-others.json");
  fs::create_symlink(own / "victim.json", shared / "planted.json");
  // The test's user owns what is "own"; the planter, another user, the rest.
  const bool as_root = geteuid() == 0;
  uid_t planter = 0;
  if (as_root) {
    std::string error;
    const passwd* other = test::unprivileged_user("tumblewick-planter", "", error);
    ASSERT_NE(other, nullptr) << error;
    planter = other->pw_uid;
    for (const char* name :
         {"victim.json", "pipe", "socket", "to-pipe", "to-victim.json", "to-others.json"})
      ASSERT_EQ(::lchown((own / name).c_str(), uid_, gid_), 0) << name;
    ASSERT_EQ(::lchown((folder_ / "others.json").c_str(), planter, planter), 0);
    ASSERT_EQ(::lchown((shared / "planted.json").c_str(), planter, planter), 0);
  }

  struct Case {
    const char* file;
    std::string reason;
    bool needs_root;  // another user's link or file can only be made by root
  };
  const Case cases[] = {
      {"own/pipe", "it is a named pipe (FIFO)", false},
      {"own/socket", "it is a socket", false},
      {"own/to-pipe", "it is a symbolic link to own/pipe, a named pipe (FIFO)", false},
      {"shared/planted.json", "it is a symbolic link of another user, which is not followed", true},
      {"own/to-others.json",
       "it is a symbolic link to " + (folder_ / "others.json").string() +
           ", a file that belongs to another user",
       true},
  };
  for (const Case& c : cases) {
    if (c.needs_root && !as_root) continue;
    SCOPED_TRACE(c.file);
    ProgramRun run = record(c.file);
    EXPECT_EQ(run.wait(), 2) << run.err();
    EXPECT_EQ(run.err(),
              "tumblewick: cannot write " + std::string(c.file) + ": " + c.reason + "\n");
  }
  EXPECT_TRUE(fs::is_fifo(own / "pipe"));
  EXPECT_TRUE(fs::is_socket(own / "socket"));
  EXPECT_TRUE(fs::is_symlink(own / "to-pipe"));

  if (as_root) {
    // The link appears while the user records: the save refuses it too, and
    // the clicks are kept elsewhere.
    ProgramRun run = record("shared/late.json");
    ASSERT_TRUE(run.wait_for_err("to stop.")) << run.err();
    fs::remove(shared / "late.json");
    fs::create_symlink(own / "victim.json", shared / "late.json");
    ASSERT_EQ(::lchown((shared / "late.json").c_str(), planter, planter), 0);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 1) << run.err();
    EXPECT_NE(run.err().find("Could not save shared/late.json: it is a symbolic link of another "
                             "user, which is not followed"),
              std::string::npos)
        << run.err();
    EXPECT_TRUE(fs::is_symlink(shared / "late.json"));
  }
  EXPECT_EQ(slurp(own / "victim.json"), victim_text);
  EXPECT_EQ(slurp(folder_ / "others.json"), victim_text);

  // The control: a link of the user's own to a file of the user's own is
  // followed, and stays a link.
  ProgramRun run = record("own/to-victim.json");
  ASSERT_TRUE(run.wait_for_err("to stop.")) << run.err();
  run.signal(SIGTERM);
  EXPECT_EQ(run.wait(), 143) << run.err();
  EXPECT_TRUE(fs::is_symlink(own / "to-victim.json"));
  EXPECT_NE(slurp(own / "victim.json"), victim_text);
}

// The folder becomes read-only while the user records: the clicks go to the
// state folder, and the message names the file that holds them.
TEST_F(RecordAsUser, ClicksThatCannotBeSavedAreKeptAndTheFileNamed) {
  const fs::path target = folder_as_user("target");
  ProgramRun run = record("target/x.json");
  ASSERT_TRUE(run.wait_for_err("press F6 or Ctrl+C to stop.")) << run.err();
  test::X11Client client;
  // The F6 hotkey's context, then the recording's buttons and modifiers.
  ASSERT_TRUE(test::eventually([&] { return client.live_record_contexts(run.pid()) >= 3; }, 20s))
      << run.err();
  const std::vector<std::pair<int, int>> clicks = {{300, 200}, {310, 220}};
  for (const auto& [x, y] : clicks) client.click(x, y);
  ASSERT_EQ(::chmod(target.c_str(), 0555), 0);
  client.tap(XK_F6);
  ASSERT_EQ(run.wait(), 1) << run.err();

  const std::string err = run.err();
  EXPECT_NE(err.find("Could not save target/x.json: cannot create a file in its folder: "
                     "Permission denied"),
            std::string::npos)
      << err;
  std::smatch kept;
  const std::string state = (folder_ / "state" / "tumblewick").string();
  ASSERT_TRUE(std::regex_search(err, kept,
                                std::regex("tumblewick: the ([0-9]+) clicks are kept in (" + state +
                                           "/unsaved-[0-9]{8}-[0-9]{6}\\.json)\n")))
      << err;
  auto parsed = steps::read_json(slurp(kept[2].str()));
  ASSERT_TRUE(parsed.ok) << steps::describe(parsed.error);
  const auto& steps = parsed.value.as_array();
  ASSERT_EQ(std::to_string(steps.size()), kept[1].str());
  ASSERT_LE(steps.size(), clicks.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].as_object().find("x")->as_int(), clicks[i].first);
    EXPECT_EQ(steps[i].as_object().find("y")->as_int(), clicks[i].second);
  }
  EXPECT_TRUE(fs::is_empty(target));
  ::chmod(target.c_str(), 0755);
}

// The display the playback clicks on goes away, at the countdown or between
// clicks: the program says so in its own words and ends with 1, never with
// a signal's status.
TEST_F(CommandLineTrouble, LosingTheDisplayDuringPlayEndsWithOneAndSaysSo) {
  std::ofstream(folder_ / "script.json") << three_slow_steps;
  const char* moments[] = {"Starting in 3 seconds...", "Playing run 2 "};
  for (const char* moment : moments) {
    SCOPED_TRACE(moment);
    auto doomed = std::make_unique<test::PrivateXvfb>();
    const std::string display = doomed->display();
    ProgramRun run(folder_, {"play", "--repeat", "0", "script.json"}, true, environment());
    ASSERT_TRUE(run.wait_for_err(moment, 30s)) << run.err();
    doomed.reset();  // the X server ends, and the old DISPLAY comes back
    EXPECT_EQ(run.wait(), 1) << run.err();
    const std::string err = run.err();
    EXPECT_NE(err.find("tumblewick: lost the display " + display + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
  }
}

// Without a window there is no button: the statuses name the keys that stop
// the run.
TEST_F(CommandLineTrouble, StatusesNameTheKeysThatStopTheRun) {
  std::ofstream(folder_ / "script.json") << three_slow_steps;
  struct Case {
    std::vector<std::string> args;
    std::string status;
  };
  const Case cases[] = {
      {{"record", "out.json"}, "Recording... click around, then press F6 or Ctrl+C to stop\n"},
      {{"record", "--stop-key", "Pause", "out.json"},
       "Recording... click around, then press Pause or Ctrl+C to stop\n"},
      {{"play", "--repeat", "0", "script.json"},
       "Playing run 1 (infinite - press F9 or Ctrl+C to end)\n"},
      {{"play", "--repeat", "0", "--stop-key", "Ctrl+F10", "script.json"},
       "Playing run 1 (infinite - press Ctrl+F10 or Ctrl+C to end)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ProgramRun run(folder_, c.args, true, environment());
    EXPECT_TRUE(run.wait_for_err(c.status)) << run.err();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 143) << run.err();
    for (const char* button : {"Stop Recording", "press Stop"})
      EXPECT_EQ(run.err().find(button), std::string::npos) << run.err();
  }
}

}  // namespace
