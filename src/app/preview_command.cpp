// tumblewick preview FILE: the preview as a program of its own.

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/display_choice.h"
#include "app/main_window.h"
#include "app/preview_overlay.h"
#include "platform/input.h"
#include "playback/preview_plan.h"
#include "steps/step_list.h"

namespace app {

int preview_script(const std::string& file, int argc, char** argv, platform::InputBackend& input) {
  if (!load_into_list(file)) return EXIT_USAGE;
  // Empty is unset, to the toolkit as here.
  const auto is_set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY") && !is_set("QT_QPA_PLATFORM")) {
    std::fputs("tumblewick: the preview needs a display, and none is set (DISPLAY)\n", stderr);
    return EXIT_FAILED;
  }
  // The points are X screen points: on X, also inside a Wayland session.
  if (!is_set("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", is_set("DISPLAY") ? "xcb" : "wayland");
  if (const std::string problem = display_problem(
          qEnvironmentVariable("QT_QPA_PLATFORM").toStdString());
      !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return EXIT_FAILED;
  }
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
