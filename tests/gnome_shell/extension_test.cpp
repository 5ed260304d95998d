// Tumblewick's GNOME Shell extension on a headless GNOME Shell, through the
// program's own client of it: the presses of every button with the
// modifiers held, the hotkeys, the pointer read and placed on two monitors,
// and what the program says when the extension is there but not enabled.

#include <gtest/gtest.h>

#include <mutex>

#include "gnome_shell/shell_fixture.h"
#include "platform/gnome/shell_extension.h"
#include "platform/services.h"

namespace {

using namespace shell_test;
namespace gnome = platform::gnome;

// A child of this test program that prints what the program finds of the
// extension on the session bus of its environment: a fresh process, since a
// process keeps the first session bus it connects to.
const bool probing_child = [] {
  if (!std::getenv("TUMBLEWICK_TEST_PROBE")) return false;
  const auto state = gnome::probe_shell_extension();
  std::printf("%s|%s\n", state.usable ? "usable" : "not usable", state.why_not.c_str());
  std::fflush(stdout);
  _exit(0);
}();

std::string probed(const HeadlessShell& shell) {
  const fs::path log = shell.home().parent_path() / "probe.txt";
  Child probe({fs::read_symlink("/proc/self/exe").string()},
              shell.client_env({"TUMBLEWICK_TEST_PROBE=1"}), log);
  if (probe.wait_exit(20s) != 0) return "the probe did not end";
  return slurp(log);
}

TEST_F(WithExtension, AnswersWithTheInterfaceVersionTheProgramKnows) {
  EXPECT_EQ(probed(*shell_), "usable|\n");
}

// Side by side from the left: 0..1279 x 0..1023, then 1280..2303 x 0..767.
TEST_F(WithExtension, PlacesThePointerExactlyOnEitherMonitor) {
  const platform::ScreenPoint points[] = {{0, 0},      {1279, 1023}, {640, 512},
                                          {1280, 0},   {2303, 767},  {1279, 0},
                                          {1700, 300}, {1279, 767},  {1281, 1}};
  for (const auto point : points) {
    SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
    ASSERT_NO_THROW(gnome::shell_move_pointer(point.x, point.y));
    EXPECT_EQ(gnome::shell_pointer_position(), std::optional(point));
  }
}

struct Seen {
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
  bool has(const std::string& event) {
    std::lock_guard lock(mutex);
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
};

const char* key_text(platform::Key key) {
  switch (key) {
    case platform::Key::shift: return "shift";
    case platform::Key::ctrl: return "ctrl";
    case platform::Key::alt: return "alt";
    default: return "other";
  }
}

TEST_F(WithExtension, SendsEachPressAndReleaseWithItsPointButtonAndModifiers) {
  struct Case {
    int code;
    std::optional<unsigned> modifier;  // a keysym held around the click
    const char* press;
    std::vector<std::string> keys;  // what the key listener is told first
  };
  const Case cases[] = {
      {btn_left, {}, "press 1 at 100,200", {}},
      {btn_right, {}, "press 3 at 101,200", {}},
      {btn_middle, {}, "press 2 at 102,200", {}},
      {btn_left, key_shift, "press 1 at 103,200", {"down shift"}},
      {btn_left, {}, "press 1 at 104,200", {"up shift"}},
      {btn_left, key_ctrl, "press 1 at 105,200", {"down ctrl"}},
      {btn_right, key_shift, "press 3 at 106,200", {"down shift", "up ctrl"}},
      {btn_side, {}, "press 8 at 107,200", {"up shift"}},
      {btn_extra, {}, "press 9 at 108,200", {}},
  };
  Seen seen;
  auto hub = std::make_shared<platform::wayland::ModifierHub>();
  auto keys = hub->listen({[&](platform::Key k) {
                             seen.add(std::string("down ") + key_text(k));
                             return platform::Listen::go_on;
                           },
                           [&](platform::Key k) {
                             seen.add(std::string("up ") + key_text(k));
                             return platform::Listen::go_on;
                           }});
  double last_time = 0;
  auto presses = gnome::listen_shell_presses(
      {[&](int x, int y, platform::MouseButton button, bool pressed, double time) {
         // In order: the device's times, taken as they are under the real clock.
         EXPECT_GE(time, last_time);
         EXPECT_LE(time, platform::now());
         last_time = time;
         seen.add(std::string(pressed ? "press " : "release ") + std::to_string(button.number) +
                  " at " + std::to_string(x) + "," + std::to_string(y));
         return platform::Listen::go_on;
       },
       {},
       {}},
      hub);
  int x = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    ASSERT_TRUE(shell_->place(x, 200));
    if (c.modifier) ASSERT_TRUE(shell_->key(*c.modifier, true));
    // Let go at once: however short, a click is seen whole.
    ASSERT_TRUE(shell_->button(c.code, true));
    ASSERT_TRUE(shell_->button(c.code, false));
    std::string release = c.press;
    release.replace(0, 5, "release");
    ASSERT_TRUE(eventually([&] { return seen.has(release); }, 5s));
    if (c.modifier) ASSERT_TRUE(shell_->key(*c.modifier, false));
    std::vector<std::string> expected = c.keys;
    expected.push_back(c.press);
    expected.push_back(release);
    EXPECT_EQ(seen.taken(), expected);
    ++x;
  }
}

// A hand that has rested on the mouse a while has its next press seen, with
// the time it was made.
TEST_F(WithExtension, APressAfterTheHandRestedIsSeenWithItsTime) {
  std::mutex mutex;
  std::vector<std::pair<bool, double>> seen;
  auto presses = gnome::listen_shell_presses(
      {[&](int, int, platform::MouseButton, bool pressed, double time) {
         std::lock_guard lock(mutex);
         seen.emplace_back(pressed, time);
         return platform::Listen::go_on;
       },
       {},
       {}},
      std::make_shared<platform::wayland::ModifierHub>());
  auto count = [&] {
    std::lock_guard lock(mutex);
    return seen.size();
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(
        eventually([&] { return shell_->idle_time() >= std::chrono::milliseconds(1000); }, 20s));
    const std::size_t before = count();
    const double sent = platform::now();
    ASSERT_TRUE(shell_->button(btn_left, true));
    ASSERT_TRUE(eventually([&] { return count() == before + 1; }, 5s));
    // When the Shell handled the press (its call returns before that): the
    // last input it had, by its idle monitor, asked after the press was seen.
    const double asked = platform::now();
    const auto idle = shell_->idle_time();
    const double answered = platform::now();
    ASSERT_TRUE(idle);
    const double handled_from = asked - std::chrono::duration<double>(*idle).count();
    const double handled_to = answered - std::chrono::duration<double>(*idle).count();
    ASSERT_TRUE(shell_->button(btn_left, false));
    ASSERT_TRUE(eventually([&] { return count() == before + 2; }, 5s));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(seen[before].first);
    EXPECT_FALSE(seen[before + 1].first);
    // The press's time is when the Shell handled it, to the millisecond of
    // its idle monitor, and never before it went out: not when the reading
    // of the buttons started again, nor when it last ran before the rest.
    EXPECT_GE(seen[before].second, sent - 0.002);
    EXPECT_GE(seen[before].second, handled_from - 0.002);
    EXPECT_LE(seen[before].second, handled_to + 0.002);
  }
}

// Another client that bound a key holds it until it leaves the bus, even
// without letting go of it; then the key is free again.
TEST_F(WithExtension, BindsHotkeysAndFreesThemWhenTheirClientLeavesTheBus) {
  const QString other = "other hotkey client";
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, other);
    QDBusMessage grab = QDBusMessage::createMethodCall(gnome::shell_service, gnome::shell_path,
                                                       gnome::shell_interface, "GrabKeys");
    grab.setArguments({QStringList{"F6"}});
    ASSERT_EQ(bus.call(grab, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
  }
  const platform::KeyCombination f6{"F6", 0}, f9{"F9", 0};
  EXPECT_THROW(gnome::listen_shell_hotkeys({{f6, [] {}}}), platform::InputError);
  QDBusConnection::disconnectFromBus(other);

  std::atomic<int> f6_fired{0}, f9_fired{0};
  std::unique_ptr<platform::Listener> hotkeys;
  ASSERT_TRUE(eventually(
      [&] {
        try {
          hotkeys = gnome::listen_shell_hotkeys(
              {{f6, [&] { ++f6_fired; }}, {f9, [&] { ++f9_fired; }}});
          return true;
        } catch (const platform::InputError&) {
          return false;
        }
      },
      5s));
  for (auto [keysym, fired] : {std::pair{key_f6, &f6_fired}, std::pair{key_f9, &f9_fired}}) {
    SCOPED_TRACE(keysym == key_f6 ? "F6" : "F9");
    ASSERT_TRUE(shell_->key(keysym, true));
    ASSERT_TRUE(shell_->key(keysym, false));
    EXPECT_TRUE(eventually([&] { return fired->load() == 1; }, 5s));
  }
  EXPECT_EQ(f6_fired + f9_fired, 2);
}

TEST(ShellAccelerator, NamesKeysTheWayGnomeBindsThem) {
  namespace m = platform::modifier;
  const std::pair<platform::KeyCombination, std::string> cases[] = {
      {{"F6", 0}, "F6"},
      {{"R", m::ctrl | m::alt}, "<Control><Alt>r"},
      {{"Page Up", m::shift | m::super}, "<Shift><Super>Page_Up"},
      {{"R", m::alt_gr}, ""},
  };
  for (const auto& [key, accelerator] : cases)
    EXPECT_EQ(gnome::shell_accelerator(key), accelerator) << platform::combination_text(key);
}

class WithExtensionNotEnabled : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    shell_ = new HeadlessShell({"1280x1024"}, false);
    setenv("DBUS_SESSION_BUS_ADDRESS", shell_->bus_address().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete shell_;
    shell_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(shell_->error().empty()) << shell_->error(); }
  static inline HeadlessShell* shell_ = nullptr;
};

TEST_F(WithExtensionNotEnabled, SaysHowToEnableIt) {
  const std::string state = probed(*shell_);
  EXPECT_EQ(state.rfind("not usable|", 0), 0u) << state;
  EXPECT_NE(state.find("\"gnome-extensions enable tumblewick@tumblewick.github.io\""),
            std::string::npos)
      << state;
  EXPECT_NE(state.find("Extensions app"), std::string::npos) << state;
}

// The user meets it at Record and in the hotkey box: the command line's
// record says it for both.
TEST_F(WithExtensionNotEnabled, RecordAndTheHotkeySayHowToEnableIt) {
  const fs::path folder = shell_->home().parent_path();
  Child recorder({TUMBLEWICK_BINARY_DIR "/tumblewick", "record", (folder / "out.json").string()},
                 shell_->client_env(), folder / "record.txt");
  const std::string hint = "\"gnome-extensions enable tumblewick@tumblewick.github.io\"";
  auto said = [&](const std::string& what) {
    const std::string out = slurp(folder / "record.txt");
    const auto at = out.find(what);
    return at != std::string::npos && out.find(hint, at) != std::string::npos &&
           out.find(hint, at) < out.find('\n', at);
  };
  EXPECT_TRUE(eventually([&] { return said("the hotkey will not work"); }, 20s))
      << slurp(folder / "record.txt");
  EXPECT_TRUE(eventually([&] { return said("Recording other applications"); }, 20s))
      << slurp(folder / "record.txt");
}

}  // namespace
