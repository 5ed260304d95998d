// The playing row's highlight never holds the run up: with the UI thread held
// busy the whole run is played, and the view then shows the latest row.

#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/qt_window.h"
#include "app/step_list_view.h"
#include "main_window_access.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_input.h"
#include "playback/click_performer.h"
#include "playback/playback.h"
#include "qt_environment.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

class PlaybackHighlight : public testing::Test {
protected:
  void SetUp() override {
    auto list = std::make_shared<steps::StepList>();
    for (int i = 0; i < steps_total; ++i) {
      auto step = std::make_shared<steps::ClickStep>();
      step->set("x", 100 + i);
      step->set("y", 100);
      step->set("action_type", "Left Click");
      step->set("delay_before_this_click", 0);
      list->push_back(step);
    }
    steps::replace_list(list);
    playback::set_pause(0.0);
  }
  void TearDown() override {
    playback::request_stop();
    app_test::process_until([] { return !playback::playback_active(); });
    playback::set_pause(playback::DEFAULT_PAUSE);
    steps::replace_list(std::make_shared<steps::StepList>());
  }

  std::size_t clicks() {
    std::size_t n = 0;
    for (const auto& op : input.fake_injector().log())
      if (op.kind == platform::fake::Injected::click) ++n;
    return n;
  }

  static constexpr int steps_total = 200;
  test::WorkFolder folder{"tumblewick-highlight"};
  app::MainWindow window;
  app::QtWindow ops{window, app_test::qt_ui()};
  platform::fake::FakeClock clock;
  platform::fake::FakeInputBackend input{&clock};
  std::unique_ptr<platform::Random> random = platform::make_random();

private:
  test::ScopedServices services_{{&app_test::qt_ui(), &ops, &input, &clock, random.get()}};
};

TEST_F(PlaybackHighlight, ABusyUiThreadDoesNotHoldTheRunUp) {
  widgets(window).play_button->click();
  // The run's status goes through the UI thread; once the first click is
  // made, every step is the worker's alone.
  ASSERT_TRUE(app_test::process_until([&] { return clicks() >= 1; }));
  // From here the UI thread handles no event until the run has played
  // through: each step's highlight would be waiting for it.
  EXPECT_TRUE(test::eventually([&] { return clicks() == static_cast<std::size_t>(steps_total); }))
      << clicks() << " of " << steps_total << " clicks while the UI thread was busy";
  ASSERT_TRUE(app_test::process_until([] { return !playback::playback_active(); }));
  EXPECT_EQ(widgets(window).play_button->text(), "Play");
  EXPECT_TRUE(widgets(window).step_list->selected_rows().empty());  // the end clears it
}

// Control: the view does show the row being played. The run waits in the
// delay of its 51st step until the view has shown a row.
TEST_F(PlaybackHighlight, TheViewShowsTheRowBeingPlayed) {
  for (const auto& step : *steps::current_list()) step->set("delay_before_this_click", 0.01);
  std::atomic<bool> seen = false;
  clock.on_sleep([&](double) {
    if (clicks() == 50) test::eventually([&] { return seen.load(); });
  });
  widgets(window).play_button->click();
  auto& view = *widgets(window).step_list;
  ASSERT_TRUE(app_test::process_until([&] { return !view.selected_rows().empty(); }));
  // The row under way: the 50th click's step, or the next one in its delay.
  ASSERT_EQ(view.selected_rows().size(), 1u);
  EXPECT_GE(view.selected_rows().front(), 49);
  EXPECT_LE(view.selected_rows().front(), 50);
  seen = true;
  ASSERT_TRUE(app_test::process_until([] { return !playback::playback_active(); }));
}

}  // namespace
