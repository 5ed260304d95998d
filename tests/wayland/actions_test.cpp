// The wlroots injector's wheel, buttons, keys and typing on a headless sway,
// read back from the native window as an application there sees them; and a
// button held by a playback comes up when the program is killed mid-hold.

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/injected_actions.h"
#include "support/work_folder.h"

namespace {

using namespace wayland_test;

class ActionsOnSway : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sway_ = new HeadlessSway(); }
  static void TearDownTestSuite() {
    delete sway_;
    sway_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(sway_->error().empty()) << sway_->error(); }
  std::unique_ptr<platform::InputBackend> backend() const {
    setenv("WAYLAND_DISPLAY", sway_->wayland_display().c_str(), 1);
    auto made = platform::make_input_backend();
    unsetenv("WAYLAND_DISPLAY");
    return made;
  }

  static inline HeadlessSway* sway_ = nullptr;
  test::WorkFolder work_{"tumblewick-wayland-actions", test::WorkFolder::Enter::no};
  const fs::path& folder_ = work_.path();
};

TEST_F(ActionsOnSway, EachActionReachesTheNativeWindowAsPlayed) {
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  auto player = backend();
  ASSERT_TRUE(player->wayland_native()) << player->unavailable_reason();
  ASSERT_TRUE(test::window_has_keyboard(player->injector(), [&] { return window.output(); }))
      << window.output();
  for (const test::InjectedAction& action : test::injected_actions()) {
    SCOPED_TRACE(action.name);
    const std::size_t start = window.output().size();
    action.act(player->injector());
    auto seen = [&] {
      const std::string added = window.output().substr(start);
      return action.typed ? std::vector<std::string>{test::typed_into(added)}
                          : test::log_lines(added, action.kinds);
    };
    test::eventually([&] { return seen() == action.expected; }, 10s);
    EXPECT_EQ(seen(), action.expected) << window.output().substr(start);
  }
  // The user's layout is back after typing: a key combination still finds its key.
  const std::size_t start = window.output().size();
  player->injector().press_keys(platform::KeyCombination("Q", platform::modifier::ctrl));
  EXPECT_TRUE(eventually(
      [&] {
        return test::log_lines(window.output().substr(start), {"combination"}) ==
               std::vector<std::string>{"combination Ctrl+Q"};
      },
      10s))
      << window.output().substr(start);
}

TEST_F(ActionsOnSway, AButtonHeldByAPlaybackComesUpWhenTheProgramIsTerminated) {
  NativeWindow window(*sway_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << sway_->log();
  // The window takes clicks a moment after it says it is ready: one has to
  // arrive before the held press can.
  auto user = backend();
  ASSERT_TRUE(eventually(
      [&] {
        user->injector().click(50, 50, platform::left_button);
        return eventually(
            [&] { return window.output().find("press 50 50 left") != std::string::npos; }, 500ms);
      },
      20s))
      << window.output();
  auto run = std::make_unique<Child>(
      std::vector<std::string>{TUMBLEWICK_BINARY_DIR "/tumblewick", "click", "--at", "300,200",
                               "--hold", "600000"},
      sway_->client_env(), folder_ / "tumblewick.txt", folder_);
  ASSERT_TRUE(eventually(
      [&] { return window.output().find("press 300 200 left") != std::string::npos; }, 30s))
      << window.output() << slurp(folder_ / "tumblewick.txt");
  EXPECT_EQ(window.output().find("release 300 200 left"), std::string::npos);
  run->signal(SIGTERM);
  EXPECT_EQ(run->wait_exit(10s), 128 + SIGTERM) << slurp(folder_ / "tumblewick.txt");
  EXPECT_TRUE(eventually(
      [&] { return window.output().find("release 300 200 left") != std::string::npos; }, 10s))
      << window.output();
}

}  // namespace
