// tumblewick preview FILE: the preview as a program of its own.

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/preview_overlay.h"
#include "platform/input.h"
#include "playback/preview_plan.h"
#include "steps/step_list.h"

namespace app {

int preview_script(const std::string& file, int argc, char** argv, platform::InputBackend& input) {
  if (!load_into_list(file)) return EXIT_USAGE;
  if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
      !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    std::fputs("tumblewick: the preview needs a display, and none is set (DISPLAY)\n", stderr);
    return EXIT_FAILED;
  }
  // The points are X screen points: on X, also inside a Wayland session.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  const auto plan = playback::plan_preview(playback::copy_list(steps::current_list()),
                                           input.injector().screen_layout());
  auto* preview = new PreviewOverlay(plan, nullptr);
  report_first_paint_if_asked(*preview);
  preview->show();
  preview->raise();
  application.exec();
  return EXIT_DONE;
}

}  // namespace app
