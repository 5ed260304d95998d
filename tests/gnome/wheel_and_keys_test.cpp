// mutter's remote desktop service turns the wheel, presses the buttons and
// key combinations and types text, read back from the native window as an
// application on GNOME sees them. Each action runs in a fresh process, as a
// playback does: the actor is this test program, started with
// TUMBLEWICK_TEST_ACTOR naming the action (the session bus of a process is
// the first it reaches, so the tests keep theirs away from it).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gnome/headless_mutter.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/input.h"
#include "support/injected_actions.h"

namespace {

// Named one by one: the files before this one in a unity batch have their
// own monitor types.
using gnome_test::HeadlessMutter;
using gnome_test::NativeWindow;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs one action of the table (by its name) through mutter's service, or
// "keyboard" (a key the window must see first) or "text:TEXT". Its status:
// 0 done, 1 refused (saying why), 2 no service.
[[noreturn]] void act_on_mutter(const std::string& which) {
  std::string why_not;
  auto injector = platform::gnome::MutterInjector::connect(why_not);
  if (!injector) {
    std::printf("no service: %s\n", why_not.c_str());
    std::exit(2);
  }
  try {
    if (which == "keyboard") {
      injector->press_keys(platform::KeyCombination("F12"));
    } else if (which.rfind("text:", 0) == 0) {
      injector->type_text(which.substr(5));
    } else {
      for (const test::InjectedAction& action : test::injected_actions())
        if (action.name == which) action.act(*injector);
    }
  } catch (const platform::InputError& error) {
    std::printf("refused: %s\n", error.what());
    std::fflush(stdout);
    std::exit(1);
  }
  injector.reset();
  std::exit(0);
}

const bool mutter_actor_mode = [] {
  if (const char* which = std::getenv("TUMBLEWICK_TEST_ACTOR")) act_on_mutter(which);
  return false;
}();

class ActionsOnMutter : public ::testing::Test {
protected:
  static void SetUpTestSuite() { mutter_ = new HeadlessMutter(); }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(mutter_->error().empty()) << mutter_->error();
    char pattern[] = "/tmp/tumblewick-gnome-actions-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // The actor's exit status; what it said in `said`.
  int actor(const std::string& which, std::string* said = nullptr) {
    gnome_test::Child run({fs::read_symlink("/proc/self/exe").string()},
                          mutter_->client_env({"TUMBLEWICK_TEST_ACTOR=" + which}),
                          folder_ / "actor.txt");
    const int status = run.wait_exit(60s);
    if (said) *said = gnome_test::slurp(folder_ / "actor.txt");
    return status;
  }
  // Until the window has seen a key of an actor: a seat's first keyboard
  // reaches it a moment late.
  bool window_has_keyboard(const NativeWindow& window) {
    return test::eventually(
        [&] {
          return actor("keyboard") == 0 &&
                 test::eventually(
                     [&] { return window.output().find("combination F12") != std::string::npos; },
                     500ms);
        },
        20s);
  }

  static inline HeadlessMutter* mutter_ = nullptr;
  fs::path folder_;
};

// Each action is the first of a fresh process: the first move, wheel,
// button and key of a new remote control session and its new devices.
TEST_F(ActionsOnMutter, EachActionReachesTheNativeWindowAsPlayed) {
  NativeWindow window = mutter_->hover_window(folder_);
  ASSERT_TRUE(window.ready()) << window.output();
  ASSERT_TRUE(window_has_keyboard(window)) << window.output();
  ASSERT_TRUE(mutter_->window_settled(window)) << window.output();
  for (const test::InjectedAction& action : test::injected_actions()) {
    if (action.taken_on.count("gnome")) continue;
    // mutter's US layout lacks the letters of other languages: such a text
    // is refused, as the next test shows.
    if (action.name == "type Grüße, €5" || action.name == "type 1000 characters") continue;
    SCOPED_TRACE(action.name);
    const std::size_t start = window.output().size();
    std::string said;
    ASSERT_EQ(actor(action.name, &said), 0) << said;
    auto seen = [&] {
      const std::string added = window.output().substr(start);
      return action.typed ? std::vector<std::string>{test::typed_into(added)}
                          : test::log_lines(added, action.kinds);
    };
    test::eventually([&] { return seen() == action.expected; }, 10s);
    EXPECT_EQ(seen(), action.expected) << window.output().substr(start);
  }
}

TEST_F(ActionsOnMutter, TextTheLayoutCannotTypeIsRefusedWithTheReasonBeforeAnyKey) {
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output();
  ASSERT_TRUE(window_has_keyboard(window)) << window.output();
  const std::size_t start = window.output().size();
  std::string said;
  EXPECT_EQ(actor("text:Grüße, €5", &said), 1) << said;
  EXPECT_NE(said.find("no key for 'ü', 'ß'."), std::string::npos) << said;
  // Control: what the layout has is typed, the euro sign included.
  EXPECT_EQ(actor("text:Gruss, €5", &said), 0) << said;
  EXPECT_TRUE(test::eventually(
      [&] { return test::typed_into(window.output().substr(start)) == "Gruss, €5"; }, 20s))
      << window.output().substr(start);
}

}  // namespace
