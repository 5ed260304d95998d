/*
 * Checks the preview from two sides. The first test goes through the main window: it fills the
 * shared step list, fires Ctrl+P and reads the banner of the overlay that appears, with a fake
 * screen layout deciding what is off-screen. The second skips the window, hands a plan built by
 * hand to the overlay and looks at single pixels of the picture it draws.
 */
#include <QApplication>
#include <QShortcut>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/palette.h"
#include "app/preview_overlay.h"
#include "app/tooltip.h"
#include "main_window_access.h"
#include "platform/fake/fake_input.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"

namespace {

steps::StepPtr point(int x, int y) {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", y);
  step->set("delay_before_this_click", 0.5);
  return step;
}

// Finds the preview among the application's top-level widgets. Hidden ones are passed over, so a
// closed preview that is not yet deleted counts as gone.
app::PreviewOverlay* open_preview() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* preview = qobject_cast<app::PreviewOverlay*>(widget); preview && preview->isVisible())
      return preview;
  return nullptr;
}

TEST(PreviewInTheWindow, CtrlPShowsTheCurrentStepsAndTheHotkeyHelpSaysSo) {
  platform::fake::FakeInputBackend input;
  input.fake_injector().set_screen_layout({{0, 0, 1280, 1024}});
  // Starts from the services in force and replaces the input alone, so the window still finds the
  // others.
  platform::Services with_input = platform::services();
  with_input.input = &input;
  test::ScopedServices services(with_input);
  // Steps 1 and 3 share (40, 50), which gives 3 steps at 2 places; x = 5000 lies beyond the 1280
  // wide screen, so step 2 is the one reported.
  steps::replace_list(std::make_shared<steps::StepList>(
      steps::StepList{point(40, 50), point(5000, 50), point(40, 50)}));

  app::MainWindow window;
  EXPECT_TRUE(widgets(window).tooltips.back()->text.contains("Ctrl+P"));
  QShortcut* preview_key = nullptr;
  for (auto* shortcut : window.findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_P)) preview_key = shortcut;
  ASSERT_NE(preview_key, nullptr);

  emit preview_key->activated();
  app::PreviewOverlay* preview = nullptr;
  ASSERT_TRUE(app_test::process_until([&] { return (preview = open_preview()) != nullptr; }));
  EXPECT_EQ(preview->parentWidget(), &window);
  EXPECT_EQ(preview->banner().value(0), "3 steps at 2 places");
  EXPECT_EQ(preview->banner().value(1), "Step 2 is off-screen");
  preview->close();
  EXPECT_TRUE(app_test::process_until([] { return open_preview() == nullptr; }));

  // The step list is shared by the whole program, so it is emptied for the tests that follow.
  steps::replace_list(std::make_shared<steps::StepList>());
}

// A drag is drawn as an arrow from its start to its end: the accent colour
// lies along the shaft, and the banner names the steps that have no place.
TEST(PreviewInTheWindow, ADragIsAnArrowAndKeysAreNamed) {
  playback::PreviewPlan plan;
  plan.step_count = 2;
  plan.drags.push_back({100, 400, 500, 400, 1});
  plan.marks.push_back({playback::StepTarget{false, 100, 400, 100, 400}, {1}});
  plan.keys.push_back(2);
  app::PreviewOverlay preview(plan, nullptr);
  const QImage& picture = preview.picture();
  const qreal ratio = picture.devicePixelRatio();
  const QColor accent(app::ACCENT_COLOR);
  // Takes a point in logical pixels. The picture is stored in device pixels, so at a ratio of 2
  // the point (300, 400) is read at (600, 800).
  const auto at = [&](int x, int y) {
    return picture.pixelColor(qRound(x * ratio), qRound(y * ratio));
  };
  EXPECT_EQ(at(300, 400), accent);
  // The head: the strokes reach back above and below the shaft near its end.
  EXPECT_NE(at(300, 380), accent);
  // Column 492 is 8 pixels short of the tip at x = 500. Row 400 is the shaft's own and is left
  // out; one accent pixel among the ten rows on either side is enough, so the exact angle of the
  // head is free.
  bool above = false, below = false;
  for (int y = 390; y < 400; ++y) above = above || at(492, y) == accent;
  for (int y = 401; y < 411; ++y) below = below || at(492, y) == accent;
  EXPECT_TRUE(above && below);
  EXPECT_TRUE(preview.banner().contains("Step 2 presses keys, wherever the focus is"));
}

}  // namespace
