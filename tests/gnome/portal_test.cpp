// The program on headless mutter with a desktop portal of the test's own:
// playback goes through the portal's RemoteDesktop, asked to keep its grant,
// and the restore token it hands out is kept in the settings file and given
// back at the next run; the hotkeys go through its GlobalShortcuts where it
// offers them.

#include <gtest/gtest.h>

#include "gnome/fake_portal.h"
#include "gnome/fake_secret_service.h"
#include "support/injected_actions.h"

namespace {

using namespace gnome_test;

class WithPortal : public ::testing::Test {
protected:
  static void SetUpTestSuite() { mutter_ = new HeadlessMutter(); }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(mutter_->error().empty()) << mutter_->error();
    char pattern[] = "/tmp/tumblewick-portal-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path settings_file() const { return folder_ / "tumblewick" / "tumblewick.conf"; }
  // The token line of the settings file; empty when there is none.
  std::string kept_token() const {
    const std::string text = slurp(settings_file());
    const std::string key = "remote_desktop_token=";
    const auto at = text.find(key);
    if (at == std::string::npos) return {};
    return text.substr(at + key.size(), text.find('\n', at) - at - key.size());
  }
  // `tumblewick play` on a script of clicks at (50, 50) after these delays.
  std::unique_ptr<Child> start_play(std::vector<const char*> delays,
                                    std::vector<std::string> options = {}) {
    std::string script = "[";
    for (const char* delay : delays)
      script += std::string(script.size() > 1 ? "," : "") +
                R"({"x": 50, "y": 50, "action_type": "Left Click", "delay_before_this_click": )" +
                delay + "}";
    std::ofstream(folder_ / "script.json") << script << "]";
    std::vector<std::string> argv = {TUMBLEWICK_BINARY_DIR "/tumblewick", "play", "script.json"};
    argv.insert(argv.end(), options.begin(), options.end());
    return std::make_unique<Child>(argv,
                                   mutter_->client_env({"XDG_CONFIG_HOME=" + folder_.string()}),
                                   folder_ / "tumblewick.txt", folder_);
  }
  void write_settings(const std::string& text) {
    fs::create_directories(settings_file().parent_path());
    std::ofstream(settings_file()) << text;
  }
  // Runs `tumblewick play` on a one-click script; its exit status.
  int play() { return start_play({"0.01"})->wait_exit(60s); }
  std::string output() const { return slurp(folder_ / "tumblewick.txt"); }

  static inline HeadlessMutter* mutter_ = nullptr;
  fs::path folder_;
};

// Each case: the token the settings file holds before the first run, whether
// the portal still honours it, and whether the user is asked at that run.
// The next run always gives back the token the first one kept, unasked.
struct GrantCase {
  const char* name;
  const char* kept;
  bool honoured;
};
void PrintTo(const GrantCase& c, std::ostream* out) { *out << c.name; }

class KeptGrant : public WithPortal, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(KeptGrant, TheTokenIsKeptAndGivenBackAndAnUnknownOneIsAskedForAgain) {
  const GrantCase& c = GetParam();
  if (*c.kept) write_settings(std::string("[portal]\nremote_desktop_token=") + c.kept + "\n");
  FakePortal portal(mutter_->bus_address(), false,
                    c.honoured ? std::set<std::string>{c.kept} : std::set<std::string>{});
  ASSERT_TRUE(portal.ok());

  ASSERT_EQ(play(), 0) << output();
  const std::string first = kept_token();
  EXPECT_EQ(first, portal.last_token()) << slurp(settings_file());
  // No secret store answers on this bus: the token stays in the file, which
  // is the user's alone, like its folder.
  EXPECT_EQ(fs::status(settings_file()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(settings_file().parent_path()).permissions(), fs::perms::owner_all);
  ASSERT_EQ(play(), 0) << output();

  const FakePortal::Seen seen = portal.seen();
  EXPECT_EQ(seen.persist_modes, (std::vector<uint>{2, 2}));
  EXPECT_EQ(seen.restore_tokens, (std::vector<std::string>{c.kept, first}));
  EXPECT_EQ(seen.asked, c.honoured ? 0 : 1);
  EXPECT_EQ(seen.buttons, 4);
  EXPECT_EQ(kept_token(), portal.last_token());
  EXPECT_NE(kept_token(), first);
}

INSTANTIATE_TEST_SUITE_P(Runs, KeptGrant,
                         ::testing::Values(GrantCase{"NoneYet", "", false},
                                           GrantCase{"Honoured", "grant-earlier", true},
                                           GrantCase{"Rejected", "grant-revoked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the desktop has an open secret store, the token is kept there and not
// in the file: the file's token of an earlier version serves once, then its
// line is emptied, and the next run gets the store's token back unasked.
TEST_F(WithPortal, WithASecretStoreTheTokenIsKeptThereAndLeavesTheFile) {
  write_settings("[portal]\nremote_desktop_token=grant-earlier\n");
  FakeSecretService store(mutter_->bus_address());
  ASSERT_TRUE(store.ok());
  FakePortal portal(mutter_->bus_address(), false, {"grant-earlier"});
  ASSERT_TRUE(portal.ok());

  ASSERT_EQ(play(), 0) << output();
  const std::string first = portal.last_token();
  EXPECT_EQ(kept_token(), "") << slurp(settings_file());
  ASSERT_EQ(play(), 0) << output();

  const FakePortal::Seen seen = portal.seen();
  EXPECT_EQ(seen.restore_tokens, (std::vector<std::string>{"grant-earlier", first}));
  EXPECT_EQ(seen.asked, 0);
  const auto items = store.items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.begin()->second.secret, portal.last_token());
  EXPECT_EQ(items.begin()->second.attributes.at("kind"), "remote_desktop_token");
  EXPECT_EQ(kept_token(), "") << slurp(settings_file());
}

// A settings file that held what could not be used is not rewritten for the
// token: it stays as it is until the user changes a setting.
TEST_F(WithPortal, AFileWithAValueThatCannotBeUsedIsLeftAsItIs) {
  const std::string text = "[hotkeys]\nplay=banana\n[portal]\nremote_desktop_token=grant-old\n";
  write_settings(text);
  FakePortal portal(mutter_->bus_address(), false, {"grant-old"});
  ASSERT_TRUE(portal.ok());
  ASSERT_EQ(play(), 0) << output();
  EXPECT_EQ(portal.seen().restore_tokens, std::vector<std::string>{"grant-old"});
  EXPECT_EQ(slurp(settings_file()), text);
}

TEST_F(WithPortal, PlayThroughThePortalClicksTheNativeWindowWithItsButtonAndModifier) {
  FakePortal portal(mutter_->bus_address(), false);
  ASSERT_TRUE(portal.ok());
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  const ActionsPlayed played = every_action_played();
  std::ofstream(folder_ / "script.json") << played.script;
  Child run({TUMBLEWICK_BINARY_DIR "/tumblewick", "play", "script.json"},
            mutter_->client_env({"XDG_CONFIG_HOME=" + folder_.string()}),
            folder_ / "tumblewick.txt", folder_);
  EXPECT_EQ(run.wait_exit(60s), 0) << output();
  EXPECT_NE(output().find("GNOME asks once"), std::string::npos) << output();
  ASSERT_TRUE(window.wait_for_presses(played.expected.size())) << window.output() << output();
  EXPECT_EQ(window.presses(), played.expected) << output();
  EXPECT_EQ(portal.seen().asked, 1);
}

// The wheel, a key combination and text go through the portal too: the
// wheel in notches, keys and text as keysyms, which GNOME types with its
// own layout's keys.
TEST_F(WithPortal, PlayThroughThePortalTurnsTheWheelPressesKeysAndTypes) {
  FakePortal portal(mutter_->bus_address(), false);
  ASSERT_TRUE(portal.ok());
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  std::ofstream(folder_ / "script.json") << test::wheel_keys_and_text_script;
  Child run({TUMBLEWICK_BINARY_DIR "/tumblewick", "play", "script.json"},
            mutter_->client_env({"XDG_CONFIG_HOME=" + folder_.string()}),
            folder_ / "tumblewick.txt", folder_);
  EXPECT_EQ(run.wait_exit(60s), 0) << output();
  EXPECT_TRUE(eventually([&] { return test::wheel_keys_and_text_reached(window.output()); }, 20s))
      << window.output() << output();
}

// Each case: the settings file, the options of the run, and the shortcut
// that the play hotkey becomes (its id and the trigger the portal is asked
// for). Activating it stops a playback that would otherwise wait a minute.
struct ShortcutCase {
  const char* name;
  const char* settings;
  std::vector<std::string> options;
  std::string id;
  std::string trigger;
};
void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }

class PlayHotkey : public WithPortal, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(PlayHotkey, IsBoundThroughThePortalAndItsActivationStopsThePlayback) {
  const ShortcutCase& c = GetParam();
  write_settings(c.settings);
  FakePortal portal(mutter_->bus_address(), true);
  ASSERT_TRUE(portal.ok());
  auto run = start_play({"0.01", "60"}, c.options);
  // The first click comes once the hotkey is bound; then the playback waits.
  ASSERT_TRUE(eventually([&] { return portal.seen().buttons >= 2; }, 30s)) << output();
  EXPECT_EQ(portal.seen().shortcuts,
            (std::vector<std::pair<std::string, std::string>>{{c.id, c.trigger}}));
  portal.activate(c.id);
  EXPECT_EQ(run->wait_exit(20s), 0) << output();
  EXPECT_EQ(portal.seen().buttons, 2) << output();
}

INSTANTIATE_TEST_SUITE_P(Keys, PlayHotkey,
                         ::testing::Values(ShortcutCase{"Default", "", {}, "F9", "F9"},
                                           ShortcutCase{"FromTheSettings",
                                                        "[hotkeys]\nplay=Ctrl+Alt+P\n",
                                                        {},
                                                        "Ctrl+Alt+P",
                                                        "CTRL+ALT+p"},
                                           ShortcutCase{"GivenForTheRun",
                                                        "",
                                                        {"--stop-key", "Super+Page Up"},
                                                        "Super+Page Up",
                                                        "LOGO+Page_Up"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A portal without GlobalShortcuts (GNOME 43's): the hotkey is said to be
// missing in the words the hotkey box uses, and the playback still runs.
TEST_F(WithPortal, WithoutGlobalShortcutsTheHotkeyIsSaidToBeMissingAndPlaybackRuns) {
  FakePortal portal(mutter_->bus_address(), false);
  ASSERT_TRUE(portal.ok());
  EXPECT_EQ(start_play({"0.01"})->wait_exit(60s), 0) << output();
  EXPECT_NE(output().find("the hotkey will not work: Hotkeys are not available on this desktop: "
                          "GNOME offers no global hotkeys to other programs."),
            std::string::npos)
      << output();
  EXPECT_EQ(portal.seen().buttons, 2);
  EXPECT_TRUE(portal.seen().shortcuts.empty());
}

}  // namespace
