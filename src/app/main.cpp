// Tumblewick: start-up in its fixed order, then the event loop.

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/display_choice.h"
#include "app/instances.h"
#include "app/main_window.h"
#include "app/translations.h"
#include "capture/recording.h"
#include "platform/clock.h"
#include "platform/display_server.h"
#include "platform/input.h"
#include "platform/qt/qt_ui.h"
#include "platform/services.h"
#include "platform/stop_signals.h"
#include "steps/activity.h"
#include "steps/script_file.h"
#include "steps/step_list.h"

namespace {

// The toolkit ends the process when the display connection breaks, as when
// the compositor or the X server goes away, with a warning (these texts)
// right before its exit() or _exit(). exit() runs the static destructors
// while the listeners' threads run on, and they meet the loss too: the
// process ends here instead, once, as end_for_lost_display ends it.
QtMessageHandler toolkit_handler = nullptr;
void on_toolkit_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const bool wayland = text.startsWith("The Wayland connection");
  if (type == QtWarningMsg && (wayland || text.startsWith("The X11 connection broke"))) {
    // A connection that broke on an error of its own, not because the
    // server went away, is worth the toolkit's words.
    if (!text.contains("Did the")) toolkit_handler(type, context, text);
    platform::end_for_lost_display(
        wayland ? qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0").toStdString()
                : qEnvironmentVariable("DISPLAY").toStdString());
  }
  // Other fatal errors abort: a recording under way is written first, as its
  // stop would write it, and the toolkit's own handler says what happened.
  if (type == QtFatalMsg && capture::keep_recording_before_abort())
    std::fprintf(stderr, "tumblewick: the recording so far was saved\n");
  toolkit_handler(type, context, text);
}

// The last act of a window whose display went away: what a stop would write
// is written, and the next start need not find the socket stale.
void keep_what_the_display_took() {
  if (capture::keep_recording_before_abort())
    std::fprintf(stderr, "tumblewick: the recording so far was saved\n");
  app::remove_window_socket();
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a display server or compositor that has gone then fails with
  // EPIPE, and the program says it lost the display, instead of ending
  // silently with status 141.
  std::signal(SIGPIPE, SIG_IGN);

  // One window per desktop session: a second start hands its file to the
  // window already open and ends, before it sets up anything of its own.
  const std::optional<std::string> window_file = app::window_file_argument(argc, argv);
  const bool opens_window = argc == 1 || window_file;
  app::WindowClaim claim;
  if (opens_window) {
    claim = app::claim_window(window_file ? std::optional(app::absolute_path(*window_file))
                                          : std::nullopt);
    if (claim.outcome == app::WindowClaim::Outcome::handed_over) return app::EXIT_DONE;
    if (!claim.reason.empty()) std::fprintf(stderr, "tumblewick: %s\n", claim.reason.c_str());
  }

  // Desktops match the window to its installed desktop entry by this name
  // (the Wayland app id; on X11 a window property), for its icon and title.
  QGuiApplication::setDesktopFileName(TUMBLEWICK_APP_ID);

  // 1. Global input first: the X11 backend must set Xlib up for threads before
  // anything else opens a display. Its corner fail-safe step is kept explicit.
  auto input = platform::make_input_backend();
  input->disable_failsafe();

  // 2. SCRIPT_FILE is the constant "my_first_script.json" (steps/script_file.h).
  // 3. An empty step list; both activity flags false.
  steps::replace_list(std::make_shared<steps::StepList>());
  steps::is_recording = false;
  steps::is_playing = false;
  // 4. ACTION_TYPES is a constant table (steps/click_step.h).

  // Any other argument names a command of the command line, which has no
  // window.
  if (!opens_window) return app::run_command_line(argc, argv, *input);

  // The window speaks to the display server that the input backend uses: a
  // native Wayland backend wants a Wayland window; the X11 backend, also
  // through Xwayland, an X11 one. With no display at all the window cannot
  // open, and saying so beats the toolkit's abort.
  const app::DisplayChoice display = app::choose_display(
      app::display_facts(input->wayland_native()));
  if (!display.error.empty()) {
    std::fprintf(stderr, "%s\n", display.error.c_str());
    app::remove_window_socket();
    return 1;
  }
  if (!display.platform.empty()) qputenv("QT_QPA_PLATFORM", display.platform.c_str());
  if (const std::string problem = app::display_problem(
          qEnvironmentVariable("QT_QPA_PLATFORM").toStdString());
      !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    app::remove_window_socket();
    return 1;
  }
  // SIGINT and SIGTERM end the window's process as closing the window does;
  // both are blocked before the toolkit starts threads of its own.
  platform::StopSignals stop_signals;
  platform::set_display_lost_hook(keep_what_the_display_took);
  toolkit_handler = qInstallMessageHandler(on_toolkit_message);
  QApplication application(argc, argv);
  if (QGuiApplication::platformName() == "xcb") platform::reclaim_xlib_handlers();
  app::install_translations(application);
  stop_signals.on_signal([] {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  });
  platform::QtUi ui;
  auto random = platform::make_random();
  auto& services = platform::services();
  services.ui = &ui;
  services.input = input.get();
  services.clock = &platform::real_clock();
  services.random = random.get();

  // 5.-7. The hotkeys, then the window and its widgets.
  return app::run_main_window(application, ui, stop_signals, claim.socket, window_file,
                              display.notice);
}
