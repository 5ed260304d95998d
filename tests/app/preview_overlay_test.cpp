#include <QApplication>
#include <QShortcut>
#include <gtest/gtest.h>

#include "app/main_window.h"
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

app::PreviewOverlay* open_preview() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* preview = qobject_cast<app::PreviewOverlay*>(widget); preview && preview->isVisible())
      return preview;
  return nullptr;
}

TEST(PreviewInTheWindow, CtrlPShowsTheCurrentStepsAndTheHotkeyHelpSaysSo) {
  platform::fake::FakeInputBackend input;
  input.fake_injector().set_screen_layout({{0, 0, 1280, 1024}});
  platform::Services with_input = platform::services();
  with_input.input = &input;
  test::ScopedServices services(with_input);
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

  steps::replace_list(std::make_shared<steps::StepList>());
}

}  // namespace
