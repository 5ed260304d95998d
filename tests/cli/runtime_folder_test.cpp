// One window per user and display whatever the runtime folder is: unset with
// the user's folder under /tmp taken by another user first, or set to a
// folder that does not exist yet. The windows run as a user of their own, so
// that root, who may enter any folder, can be the other user.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/compositor_user.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::ProgramRun;

std::vector<fs::path> sockets_under(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_socket()) found.push_back(it->path());
  return found;
}

// Each test has a user of its own: the folders under /tmp that a test takes
// or cleans are that user's, and tests run side by side.
class RuntimeFolder : public testing::Test {
protected:
  explicit RuntimeFolder(const char* user) : user_for_test_(user) {}
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the windows as a user of their own";
    std::string error;
    const passwd* user = test::unprivileged_user(user_for_test_, "", error);
    ASSERT_NE(user, nullptr) << error;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    user_name_ = user->pw_name;
    own_tmp_ = "/tmp/tumblewick-" + std::to_string(uid_);
    clean_tmp();
    ASSERT_EQ(::chown(folder_.c_str(), uid_, gid_), 0);
    fs::create_directories(home_);
    ASSERT_EQ(::chown(home_.c_str(), uid_, gid_), 0);
  }
  void TearDown() override {
    if (uid_ != 0) clean_tmp();
  }
  // What the user's windows and Qt leave under /tmp.
  void clean_tmp() const {
    std::error_code ignored;
    for (const std::string& path : {own_tmp_, own_tmp_ + "-2", own_tmp_ + "-3", own_tmp_ + "-4",
                                    "/tmp/runtime-" + user_name_})
      fs::remove_all(path, ignored);
  }
  std::unique_ptr<ProgramRun> start(const std::string& name, std::vector<std::string> env) {
    const fs::path folder = folder_ / name;
    fs::create_directories(folder);
    EXPECT_EQ(::chown(folder.c_str(), uid_, gid_), 0);
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("TUMBLEWICK_REPORT_WINDOW=1");
    return std::make_unique<ProgramRun>(
        folder, std::vector<std::string>{}, true, std::move(env),
        std::vector<std::string>{"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                                 "--regid=" + std::to_string(gid_), "--clear-groups", "--"});
  }
  static bool painted(ProgramRun& window) { return window.wait_for_out("place record_button"); }

  // A second start hands over to the first window and ends; after the first
  // window's end no socket of it is left.
  void expect_one_window(const std::vector<std::string>& env, const std::vector<fs::path>& places) {
    auto first = start("first", env);
    ASSERT_TRUE(painted(*first)) << first->out() << first->err();
    auto second = start("second", env);
    EXPECT_EQ(second->wait(15s), 0) << second->err();
    EXPECT_EQ(second->out(), "") << "a second window opened:\n" << second->err();
    EXPECT_EQ(first->err().find("no private runtime folder"), std::string::npos) << first->err();
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(), 143) << first->err();
    for (const fs::path& place : places) {
      const auto left = sockets_under(place);
      EXPECT_TRUE(left.empty()) << left.front();
    }
  }

  static test::PrivateXvfb* xvfb_;
  const char* user_for_test_;
  test::WorkFolder work_{"tumblewick-runtime", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
  const fs::path home_ = folder_ / "home";
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string user_name_;
  std::string own_tmp_;
};
test::PrivateXvfb* RuntimeFolder::xvfb_ = nullptr;

class NoRuntimeFolder : public RuntimeFolder {
protected:
  NoRuntimeFolder() : RuntimeFolder("tumblewick-windows") {}
};

class MissingRuntimeFolder : public RuntimeFolder {
protected:
  MissingRuntimeFolder() : RuntimeFolder("tumblewick-windows-2") {}
};

// Every start said "no private runtime folder" and opened a window of its
// own. Taken by a folder, or by a link to a folder of the user's that
// another user planted, which is never followed.
TEST_F(NoRuntimeFolder, AFolderUnderTmpTakenByAnotherUserStillMeansOneWindow) {
  struct Case {
    const char* name;
    bool link;  // a link planted, not a folder
    bool home;  // the user has a home; otherwise only /tmp is left
  };
  const Case cases[] = {
      {"a folder taken, the user with a home", false, true},
      {"a folder taken, the user without a home", false, false},
      {"a link planted", true, true},
  };
  const fs::path target = folder_ / "the-users-own";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clean_tmp();
    if (c.link) {
      fs::create_directories(target);
      ASSERT_EQ(::chown(target.c_str(), uid_, gid_), 0);
      ASSERT_EQ(::chmod(target.c_str(), 0700), 0);
      fs::create_directory_symlink(target, own_tmp_);
    } else {
      fs::create_directory(own_tmp_);
      ASSERT_EQ(::chmod(own_tmp_.c_str(), 0777), 0);
    }
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=",
                                    "HOME=" + (c.home ? home_.string() : "/nonexistent")};
    expect_one_window(env, {home_, "/tmp/tumblewick-" + std::to_string(uid_) + "-2"});
    // Nothing was made in the folder of the other user, nor through the link.
    if (c.link) {
      EXPECT_TRUE(fs::is_empty(target));
    } else {
      EXPECT_TRUE(fs::is_empty(own_tmp_));
    }
  }
}

// The first window bound under /tmp, Qt then made the runtime folder, and
// the second start bound there: two windows.
TEST_F(MissingRuntimeFolder, StillMeansOneWindow) {
  const fs::path runtime = folder_ / "runtime";
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.string(),
                                        "HOME=" + home_.string()};
  auto first = start("first", env);
  ASSERT_TRUE(painted(*first)) << first->out() << first->err();
  // The runtime folder that the toolkit makes, as the user's next start finds
  // it; the first window is not in it.
  fs::create_directories(runtime);
  ASSERT_EQ(::chown(runtime.c_str(), uid_, gid_), 0);
  ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
  auto second = start("second", env);
  EXPECT_EQ(second->wait(15s), 0) << second->err();
  EXPECT_EQ(second->out(), "") << "a second window opened:\n" << second->err();
  first->signal(SIGTERM);
  EXPECT_EQ(first->wait(), 143) << first->err();
  for (const fs::path& place : {runtime, fs::path(own_tmp_), home_}) {
    const auto left = sockets_under(place);
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

}  // namespace
