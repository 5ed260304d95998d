// Tumblewick's GNOME Shell extension on a headless GNOME Shell, through the
// program's own client of it: the presses of every button with the
// modifiers held and the top bar's sign while they flow, the hotkeys and the
// keys it will not bind, the pointer read and placed on two monitors while
// a remote desktop session runs, the programs it serves, and what the
// program says when the extension is there but not enabled.

#include <gtest/gtest.h>

#include <mutex>

#include "gnome_shell/shell_fixture.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/gnome/shell_extension.h"
#include "platform/key_combination.h"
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

// A child that asks the extension for presses, as a recording does, and
// prints how it was answered.
const bool asking_child = [] {
  if (!std::getenv("TUMBLEWICK_TEST_ASK")) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(gnome::shell_service, gnome::shell_path,
                                                     gnome::shell_interface, "StartPresses");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
  if (reply.type() == QDBusMessage::ReplyMessage)
    std::printf("served\n");
  else
    std::printf("%s: %s\n", reply.errorName().toUtf8().constData(),
                reply.errorMessage().toUtf8().constData());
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

std::string error_text_of(const QDBusMessage& reply) {
  return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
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

// The bus tells the caller's process; of the session's user's programs the
// extension serves the one it was installed with, whatever the program
// asks, and a program elsewhere or another tool is refused saying why.
TEST_F(WithExtension, ServesOnlyTheProgramItWasInstalledWith) {
  const fs::path folder = shell_->home().parent_path();
  const fs::path other = folder / "elsewhere/tumblewick";
  const passwd* user = getpwnam(shell_user);
  for (const fs::path& copy : {shell_->stand_in(), other}) {
    fs::create_directories(copy.parent_path());
    fs::copy_file("/proc/self/exe", copy, fs::copy_options::overwrite_existing);
    if (geteuid() == 0 && user) {
      ASSERT_EQ(chown(copy.parent_path().c_str(), user->pw_uid, user->pw_gid), 0);
      ASSERT_EQ(chown(copy.c_str(), user->pw_uid, user->pw_gid), 0);
    }
  }
  struct Case {
    const char* name;
    std::vector<std::string> command;
    std::string answer;  // the start of it
    const char* child = "TUMBLEWICK_TEST_ASK=1";
  };
  const std::string refused =
      "org.freedesktop.DBus.Error.AccessDenied: Only Tumblewick may use "
      "this service: ";
  const Case cases[] = {
      {"the program's path", {shell_->stand_in().string()}, "served\n"},
      {"the same program elsewhere", {other.string()}, refused + other.string() + " is not"},
      // The program finds it out at the start, and goes on as without it.
      {"the program's path, at its start",
       {shell_->stand_in().string()},
       "usable|",
       "TUMBLEWICK_TEST_PROBE=1"},
      {"the same program elsewhere, at its start",
       {other.string()},
       "not usable|Tumblewick's GNOME Shell extension does not serve this program: Only "
       "Tumblewick may use this service: " +
           other.string() + " is not the Tumblewick",
       "TUMBLEWICK_TEST_PROBE=1"},
      {"a tool of the user's",
       {"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=io.github.tumblewick.Shell",
        "/io/github/tumblewick/Shell", "io.github.tumblewick.Shell.StartPresses"},
       "Error org.freedesktop.DBus.Error.AccessDenied: Only Tumblewick may use this service: "
       "/usr/bin/dbus-send is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the session's own user, whom the extension serves alone.
    std::vector<std::string> argv = shell_->as_shell_user();
    ASSERT_FALSE(argv.empty());
    argv.push_back("DBUS_SESSION_BUS_ADDRESS=" + shell_->bus_address());
    argv.push_back(c.child);
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    const fs::path log = folder / "asked.txt";
    Child asking(argv, {}, log);
    ASSERT_GE(asking.wait_exit(20s), 0);
    const std::string answer = slurp(log);
    EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
  }
  EXPECT_EQ(shell_->indicator_shown(), std::optional(false));
}

// The program's own rule for hotkeys, mirrored: every key of the program's
// table, alone and with each modifier, is bound or refused as the program
// would, and a form the program never writes is refused.
TEST_F(WithExtension, RefusesHotkeysThatTypingWouldFire) {
  const QString name = "hotkey rule client";
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  const QString not_a_hotkey = "io.github.tumblewick.Shell.Error.NotAHotkey";
  auto grab = [&](const QString& accelerator) {
    QDBusMessage call = QDBusMessage::createMethodCall(gnome::shell_service, gnome::shell_path,
                                                       gnome::shell_interface, "GrabKeys");
    call.setArguments({QStringList{accelerator}});
    return bus.call(call, QDBus::Block, 10000);
  };
  namespace m = platform::modifier;
  int bound = 0, refused = 0;
  for (const platform::KeyName& key : platform::key_names()) {
    for (unsigned held :
         {0u, m::shift, m::ctrl, m::alt, m::super, m::ctrl | m::shift, m::shift | m::alt}) {
      const platform::KeyCombination combination(key.name, held);
      const std::string accelerator = gnome::shell_accelerator(combination);
      if (accelerator.empty()) continue;
      SCOPED_TRACE(accelerator);
      const QDBusMessage reply = grab(QString::fromStdString(accelerator));
      const bool program_refuses = !platform::hotkey_problem(combination).empty();
      EXPECT_EQ(reply.errorName() == not_a_hotkey, program_refuses) << error_text_of(reply);
      ++(program_refuses ? refused : bound);
    }
  }
  // Both kinds were met: bare letters, Return and Escape, and F keys alone.
  EXPECT_GT(bound, 100);
  EXPECT_GT(refused, 100);
  for (const char* accelerator :
       {"a", "A", "Return", "<Shift>space", "<Primary>a", "<Ctrl>a", "<Control>Escape", "",
        "<Control>", "<Control>a<Alt>", "<Super>KP_Home"}) {
    SCOPED_TRACE(accelerator);
    EXPECT_EQ(grab(accelerator).errorName(), not_a_hotkey);
  }
  // One refused key refuses the whole request, and none of it stays bound.
  EXPECT_EQ(grab("F7").type(), QDBusMessage::ReplyMessage);
  QDBusMessage both = QDBusMessage::createMethodCall(gnome::shell_service, gnome::shell_path,
                                                     gnome::shell_interface, "GrabKeys");
  both.setArguments({QStringList{"F8", "s"}});
  EXPECT_EQ(bus.call(both, QDBus::Block, 10000).errorName(), not_a_hotkey);
  QDBusConnection::disconnectFromBus(name);
  const platform::KeyCombination f7{"F7", 0}, f8{"F8", 0};
  EXPECT_TRUE(eventually(
      [&] {
        try {
          gnome::listen_shell_hotkeys({{f7, [] {}}, {f8, [] {}}});
          return true;
        } catch (const platform::InputError&) {
          return false;
        }
      },
      5s));
}

// The pointer is GNOME's to hand out through a remote desktop session: with
// none running the extension will not place it; the program's injector
// starts its own and then places it exactly.
TEST_F(WithExtension, PlacesThePointerOnlyWhileARemoteDesktopSessionRuns) {
  ASSERT_TRUE(shell_->place(300, 300));
  ASSERT_TRUE(shell_->unplug_mouse_and_keyboard());
  struct Replug {
    HeadlessShell& shell;
    ~Replug() { EXPECT_TRUE(shell.plug_in_again()) << shell.error(); }
  } replug{*shell_};
  QDBusMessage refused;
  EXPECT_TRUE(eventually(
      [&] {
        refused = shell_->place_pointer(900, 700);
        return refused.type() == QDBusMessage::ErrorMessage;
      },
      5s));
  EXPECT_EQ(refused.errorName(), "io.github.tumblewick.Shell.Error.NoSession")
      << error_text_of(refused);
  EXPECT_EQ(shell_->pointer(), std::optional(std::pair{300, 300}));
  {
    std::string why_not;
    auto mutter = gnome::MutterInjector::connect(why_not);
    ASSERT_TRUE(mutter) << why_not;
    gnome::ShellPlacingInjector injector(std::move(mutter));
    for (const platform::ScreenPoint point : {platform::ScreenPoint{1700, 300}, {5, 1000}}) {
      ASSERT_NO_THROW(injector.move_pointer(point.x, point.y));
      EXPECT_EQ(gnome::shell_pointer_position(), std::optional(point));
    }
  }
  // Its session ends with it.
  EXPECT_TRUE(eventually(
      [&] {
        return shell_->place_pointer(10, 10).errorName() ==
               "io.github.tumblewick.Shell.Error.NoSession";
      },
      5s));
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

// Presses flow only while the top bar shows it: the sign comes with the
// first client that asks and goes with the last one.
TEST_F(WithExtension, ShowsItsSignOnTheTopBarForAsLongAsPressesFlow) {
  EXPECT_EQ(shell_->indicator_shown(), std::optional(false));
  std::atomic<int> presses{0};
  auto listen = [&] {
    return gnome::listen_shell_presses({[&](int, int, platform::MouseButton, bool pressed, double) {
                                          if (pressed) ++presses;
                                          return platform::Listen::go_on;
                                        },
                                        {},
                                        {}},
                                       std::make_shared<platform::wayland::ModifierHub>());
  };
  auto first = listen();
  EXPECT_TRUE(eventually([&] { return shell_->indicator_shown() == std::optional(true); }, 5s));
  auto second = listen();
  ASSERT_TRUE(shell_->button(btn_left, true));
  ASSERT_TRUE(shell_->button(btn_left, false));
  EXPECT_TRUE(eventually([&] { return presses == 2; }, 5s));
  first.reset();
  EXPECT_EQ(shell_->indicator_shown(), std::optional(true));
  second.reset();
  EXPECT_TRUE(eventually([&] { return shell_->indicator_shown() == std::optional(false); }, 5s));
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

// The form of the other GNOME releases, enabled: the Shell refuses it, and
// the program says so in GNOME's terms with the build to install.
class WithTheOtherForm : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    shell_ = new HeadlessShell({"1280x1024"}, true, true);
    setenv("DBUS_SESSION_BUS_ADDRESS", shell_->bus_address().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete shell_;
    shell_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(shell_->error().empty()) << shell_->error(); }
  static inline HeadlessShell* shell_ = nullptr;
};

TEST_F(WithTheOtherForm, SaysThatGnomeRefusesItAsOutOfDate) {
  const std::string version = installed_shell_version();
  const auto digits = version.find_first_of("0123456789");
  ASSERT_NE(digits, std::string::npos) << version;
  const int major = std::atoi(version.c_str() + digits);
  const std::string expected =
      "not usable|GNOME Shell " + std::to_string(major) +
      " refuses the extension as out of date: install the Tumblewick built for GNOME " +
      (major >= 45 ? "45 and later" : "43 and 44") + ".\n";
  EXPECT_EQ(probed(*shell_), expected);
}

}  // namespace
