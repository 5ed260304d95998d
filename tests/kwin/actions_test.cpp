// KWin's fake input turns the wheel, presses the buttons and key
// combinations and types text, read back from the native window as an
// application there sees them. KWin grants fake input by the program's file,
// so the actor is this test program itself, copied for KWin's user and given
// a desktop entry, started with TUMBLEWICK_TEST_ACTOR naming the action.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kwin/headless_kwin.h"
#include "platform/input.h"
#include "support/injected_actions.h"

namespace {

using namespace kwin_test;

// Runs one action of the table (by its name) through the KWin backend, or
// "keyboard" (a key the window must see first), "text:TEXT" (any text to
// type) or "hold" (the left button down at (300, 200) until a signal ends
// it). Its status: 0 done, 1 refused, 2 no fake input.
[[noreturn]] void act(const std::string& which) {
  auto backend = platform::make_input_backend();
  if (!backend->unavailable_reason().empty() || !backend->wayland_native()) {
    std::printf("no fake input: %s\n", backend->unavailable_reason().c_str());
    std::exit(2);
  }
  try {
    if (which == "hold") {
      backend->injector().move_pointer(300, 200);
      backend->injector().button_down(platform::left_button);
      for (;;) pause();
    }
    if (which == "keyboard") {
      backend->injector().press_keys(platform::KeyCombination("F12"));
    } else if (which.rfind("text:", 0) == 0) {
      backend->injector().type_text(which.substr(5));
    } else {
      for (const test::InjectedAction& action : test::injected_actions())
        if (action.name == which) action.act(backend->injector());
    }
  } catch (const platform::InputError& error) {
    std::printf("refused: %s\n", error.what());
    std::fflush(stdout);
    std::exit(1);
  }
  std::exit(0);
}

const bool actor_mode = [] {
  if (const char* which = std::getenv("TUMBLEWICK_TEST_ACTOR")) act(which);
  return false;
}();

// On KWin with the US layout, or with a German one.
template <bool german>
class KwinActions : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    kwin_ = new HeadlessKwin(DesktopEntry::absent, {fs::read_symlink("/proc/self/exe")},
                             german ? "de" : "");
  }
  static void TearDownTestSuite() {
    delete kwin_;
    kwin_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(kwin_->error().empty()) << kwin_->error();
    folder_ = kwin_->make_folder("actions");
  }
  std::unique_ptr<Child> start_actor(const std::string& which) {
    const std::string self = fs::read_symlink("/proc/self/exe").filename();
    return kwin_->start({kwin_->program(self).string()},
                        {"TUMBLEWICK_TEST_ACTOR=" + which, "TUMBLEWICK_INPUT_BACKEND=kwin"},
                        folder_ / "actor.txt", folder_);
  }
  // The actor's exit status; what it said in `said`.
  int actor(const std::string& which, std::string* said = nullptr) {
    auto run = start_actor(which);
    const int status = run->wait_exit(60s);
    if (said) *said = slurp(folder_ / "actor.txt");
    return status;
  }

  // Until the window takes keys: it logs a key pressed by the actor.
  bool keys_reach(KwinWindow& window) {
    std::string said;
    const bool reached = test::eventually(
        [&] {
          if (actor("keyboard", &said) != 0) return false;
          return test::eventually(
              [&] { return window.output().find("combination F12") != std::string::npos; }, 500ms);
        },
        20s);
    if (!reached) ADD_FAILURE() << said << window.output();
    return reached;
  }

  static inline HeadlessKwin* kwin_ = nullptr;
  fs::path folder_;
};

using ActionsOnKwin = KwinActions<false>;
using ActionsOnAGermanKwin = KwinActions<true>;

TEST_F(ActionsOnKwin, EachActionReachesTheNativeWindowAsPlayed) {
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  ASSERT_TRUE(keys_reach(window));
  std::string said;
  for (const test::InjectedAction& action : test::injected_actions()) {
    // KWin tiles the window with Meta+Left.
    if (action.taken_on.count("kwin")) continue;
    SCOPED_TRACE(action.name);
    const std::size_t start = window.output().size();
    // KWin's layout here is the US one, which lacks the letters of other
    // languages: such a text is refused, as the next test shows.
    const bool us_only = !action.typed || action.name == "type ASCII" ||
                         action.name == "type two lines";
    if (!us_only) continue;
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

TEST_F(ActionsOnKwin, TextTheLayoutCannotTypeIsRefusedWithTheReasonBeforeAnyKey) {
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  const std::size_t start = window.output().size();
  std::string said;
  EXPECT_EQ(actor("text:Grüße, €5", &said), 1) << said;
  EXPECT_NE(said.find("no key for 'ü', 'ß'"), std::string::npos) << said;
  // Control: the same actor types a text that the layout has.
  EXPECT_EQ(actor("text:Gruss, 5", &said), 0) << said;
  EXPECT_TRUE(test::eventually(
      [&] { return test::typed_into(window.output().substr(start)) == "Gruss, 5"; }, 20s))
      << window.output().substr(start);
}

// A German layout holds '@', '{' and 'Ω' on levels that AltGr selects,
// alone or with Shift: fake input presses AltGr for them. What no level of
// it holds is still refused.
TEST_F(ActionsOnAGermanKwin, TextOnTheLevelsOfAltGrLandsWhole) {
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  ASSERT_TRUE(keys_reach(window));
  const std::size_t start = window.output().size();
  const std::string text = "Grüße an user@example.com {5} Ω";
  std::string said;
  EXPECT_EQ(actor("text:" + text, &said), 0) << said;
  EXPECT_TRUE(test::eventually(
      [&] { return test::typed_into(window.output().substr(start)) == text; }, 20s))
      << window.output().substr(start);
  EXPECT_EQ(actor("text:café", &said), 1) << said;
  EXPECT_NE(said.find("no key for 'é'"), std::string::npos) << said;
}

TEST_F(ActionsOnKwin, AButtonHeldThroughFakeInputComesUpWhenTheProgramIsTerminated) {
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  auto holder = start_actor("hold");
  ASSERT_TRUE(test::eventually(
      [&] { return window.output().find("press 300 200 left") != std::string::npos; }, 30s))
      << window.output() << slurp(folder_ / "actor.txt");
  EXPECT_EQ(window.output().find("release 300 200 left"), std::string::npos);
  holder->signal(SIGTERM);
  EXPECT_NE(holder->wait_exit(10s), -1);
  EXPECT_TRUE(test::eventually(
      [&] { return window.output().find("release 300 200 left") != std::string::npos; }, 10s))
      << window.output();
}

}  // namespace
