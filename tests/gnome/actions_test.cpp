// mutter's remote desktop service turns the wheel, presses the buttons and
// key combinations and types text, read back from the native window as an
// application on GNOME sees them.

#include <gtest/gtest.h>

#include "gnome/headless_mutter.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/input.h"
#include "support/injected_actions.h"

namespace {

// Named one by one: the files after this one in a unity batch have their own
// monitor types.
using gnome_test::HeadlessMutter;
using gnome_test::NativeWindow;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
  // The injector of mutter's service, reached as a client of this mutter.
  std::unique_ptr<platform::gnome::MutterInjector> injector(std::string& why_not) const {
    setenv("DBUS_SESSION_BUS_ADDRESS", mutter_->bus_address().c_str(), 1);
    setenv("WAYLAND_DISPLAY", mutter_->wayland_display().c_str(), 1);
    return platform::gnome::MutterInjector::connect(why_not);
  }

  static inline HeadlessMutter* mutter_ = nullptr;
  fs::path folder_;
};

TEST_F(ActionsOnMutter, EachActionReachesTheNativeWindowAsPlayed) {
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output();
  std::string why_not;
  auto player = injector(why_not);
  ASSERT_TRUE(player) << why_not;
  ASSERT_TRUE(test::window_has_keyboard(*player, [&] { return window.output(); }))
      << window.output();
  for (const test::InjectedAction& action : test::injected_actions()) {
    if (action.taken_on.count("gnome")) continue;
    SCOPED_TRACE(action.name);
    const std::size_t start = window.output().size();
    // mutter's US layout lacks the letters of other languages: such a text
    // is refused, as the next test shows.
    if (action.name == "type Grüße, €5" || action.name == "type 1000 characters") continue;
    action.act(*player);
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
  std::string why_not;
  auto player = injector(why_not);
  ASSERT_TRUE(player) << why_not;
  ASSERT_TRUE(test::window_has_keyboard(*player, [&] { return window.output(); }))
      << window.output();
  const std::size_t start = window.output().size();
  try {
    player->type_text("Grüße, €5");
    ADD_FAILURE() << "typed what the layout lacks";
  } catch (const platform::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("no key for 'ü', 'ß'."), std::string::npos)
        << error.what();
  }
  // Control: what the layout has is typed, the euro sign included.
  player->type_text("Gruss, €5");
  EXPECT_TRUE(test::eventually(
      [&] { return test::typed_into(window.output().substr(start)) == "Gruss, €5"; }, 20s))
      << window.output().substr(start);
}

}  // namespace
