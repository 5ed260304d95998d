// The window on a headless KWin: both pick buttons add steps where the user
// clicked or dragged on the program's own overlay, and F9 pressed while a
// native window has the focus starts the window's playback and stops it.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "kwin/headless_kwin.h"
#include "support/overlay_picks.h"
#include "wayland/playback_then_user_click.h"

namespace {

using namespace kwin_test;

// Each call is one run of kwin_input that has ended by the time the call returns, so actions reach
// KWin in the order of the calls. The result of user_input is dropped here: a failed run shows
// only on stderr and in whatever the test checks next.
class KwinPointer final : public test::UserPointer {
public:
  explicit KwinPointer(const HeadlessKwin& kwin) : kwin_(kwin) {}
  void move(test::Point to) override {
    kwin_.user_input({"move", std::to_string(to.x), std::to_string(to.y)});
  }
  void press() override { kwin_.user_input({"press", std::to_string(BTN_LEFT)}); }
  void release() override { kwin_.user_input({"release", std::to_string(BTN_LEFT)}); }

private:
  const HeadlessKwin& kwin_;
};

class WindowOnKwin : public ::testing::Test {
protected:
  // Starting KWin can take up to 60 s, so the suite shares one. The constructor doesn't throw for
  // a failed start but keeps a message, which SetUp checks before each test.
  static void SetUpTestSuite() { kwin_ = new HeadlessKwin(DesktopEntry::fake_input); }
  static void TearDownTestSuite() {
    delete kwin_;
    kwin_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(kwin_->error().empty()) << kwin_->error();
    // The folder is emptied for each test, so no my_first_script.json of an earlier test is left
    // in the program's working directory.
    folder_ = kwin_->make_folder("test");
    program_ = kwin_->start({kwin_->program("tumblewick").string()}, {"TUMBLEWICK_REPORT_WINDOW=1"},
                            folder_ / "program.txt", folder_);
    pointer_ = std::make_unique<KwinPointer>(*kwin_);
    user_ = std::make_unique<test::PickingUser>(
        *pointer_, [folder = folder_] { return slurp(folder / "program.txt"); },
        folder_ / "my_first_script.json");
    ASSERT_TRUE(user_->find_window()) << output() << kwin_->log();
  }
  std::string output() const { return slurp(folder_ / "program.txt"); }
  std::vector<std::string> statuses() const { return user_->report().statuses; }
  // Whether a status from index `after` on begins with `start`. An `after` at or past the end
  // gives false.
  bool status_seen(const std::string& start, std::size_t after = 0) const {
    const auto seen = statuses();
    for (std::size_t i = after; i < seen.size(); ++i)
      if (seen[i].rfind(start, 0) == 0) return true;
    return false;
  }

  static inline HeadlessKwin* kwin_ = nullptr;
  fs::path folder_;
  std::unique_ptr<Child> program_;
  std::unique_ptr<KwinPointer> pointer_;
  // Declared last, so destroyed first: it uses pointer_.
  std::unique_ptr<test::PickingUser> user_;
};

// Each pick adds its step; the saved script then plays where it was picked.
TEST_F(WindowOnKwin, EachPickAddsAStepWherePickedOnTheOverlayAndPlaysThere) {
  test::every_pick_adds_its_step(*user_, [&] { return output(); });
  // A fatal failure inside the helper only returns from the helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  program_.reset();  // its hotkeys go with it
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();
  auto run = kwin_->start({kwin_->program("tumblewick").string(), "play", "my_first_script.json"},
                          {}, folder_ / "play.txt", folder_);
  EXPECT_EQ(run->wait_exit(60s), 0) << slurp(folder_ / "play.txt");
  ASSERT_TRUE(window.wait_for_presses(std::size(test::pick_cases))) << window.output();
  std::vector<test::Point> clicked;
  for (const Press& press : window.presses()) {
    EXPECT_EQ(press.button, "left");
    clicked.push_back({press.x, press.y});
  }
  test::playback_clicks_where_picked(clicked);
}

TEST_F(WindowOnKwin, F9StartsAndStopsTheWindowsPlaybackWhileANativeWindowHasTheFocus) {
  const test::Point picked{900, 700};
  ASSERT_TRUE(user_->pick({"a point", "pick_button", picked, picked, {900, 700}})) << output();
  // The playback repeats until stopped: the repeat entry gets a 0 typed over
  // its 1.
  pointer_->click(user_->centre_of("repeat_entry"));
  // End puts the cursor behind the 1, Backspace empties the entry, and 0 is typed: "1", "", "0".
  ASSERT_TRUE(kwin_->user_input({"key", std::to_string(KEY_END), "key",
                                 std::to_string(KEY_BACKSPACE), "key", std::to_string(KEY_0)}));
  // Opened only after the typing, because this window takes the keyboard focus from the entry.
  KwinWindow window(*kwin_, folder_);
  ASSERT_TRUE(window.ready()) << window.output() << kwin_->log();

  ASSERT_TRUE(kwin_->user_input({"key", std::to_string(KEY_F9)}));
  // The script has one step, so a second press means that a second run has begun.
  ASSERT_TRUE(window.wait_for_presses(2, 30s)) << window.output() << output();
  EXPECT_TRUE(status_seen("Playing run 1 (infinite")) << output();
  // Only statuses after this count can show the stop: with 5 seen so far, the search begins at
  // index 5.
  const std::size_t playing = statuses().size();
  ASSERT_TRUE(kwin_->user_input({"key", std::to_string(KEY_F9)}));
  ASSERT_TRUE(eventually([&] { return status_seen("Playback finished!", playing); }, 20s))
      << output();

  expect_the_users_click_after_the_playback(window, *pointer_, picked);
  // KWin kept both F9 presses for the shortcut, so the focused window saw neither.
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
}

}  // namespace
