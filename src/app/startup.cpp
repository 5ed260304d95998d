// From the hotkeys to the end of the process.

#include <QAbstractButton>
#include <pthread.h>
#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "app/clicker_page.h"
#include "app/hotkey_label.h"
#include "app/hotkeys.h"
#include "app/instances.h"
#include "app/kept_grant.h"
#include "app/main_window.h"
#include "app/qt_window.h"
#include "app/recent_scripts.h"
#include "app/settings.h"
#include "app/tray_icon.h"
#include "capture/recording.h"
#include "platform/input_lost.h"
#include "platform/qt/qt_ui.h"
#include "platform/services.h"
#include "platform/stop_signals.h"
#include "playback/click_performer.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/texts.h"

namespace app {

namespace {

// Tells the user, once the window is up, that global input does not work.
// The backends' own reasons already name what is lost; a bare failure of the
// hotkey listener gets that said here.
void warn_input_unavailable(QWidget* window, const std::string& reason) {
  QString message = QString::fromStdString(reason);
  if (!message.contains("playback", Qt::CaseInsensitive)) {
    message += "\n\n" + MainWindow::tr(
                            "Recording, picking, playback and the hotkeys cannot "
                            "work in this session.");
  }
  message += "\n\n" + MainWindow::tr("You can still load, edit and save scripts.");
  QMessageBox::warning(window, MainWindow::tr("Global input unavailable"), message,
                       QMessageBox::Ok);
}

// Reports on standard output, each line flushed at once. With
// TUMBLEWICK_REPORT_SHOWN set: the monotonic clock when the window has first
// been painted, for the start-up benchmark, as the first line. With
// TUMBLEWICK_REPORT_WINDOW set, for the tests on Wayland, where a client never
// learns where its windows are: where each named button and entry lies in the
// window, once painted ("place NAME X Y WIDTH HEIGHT", then for a button
// "text NAME TEXT"), the pointer over any
// window of the program in that window's own pixels ("pointer NAME X Y"), the
// pointer leaving one ("left NAME"), each status ("status TEXT") and the
// step list's rows after each append ("rows N").
bool shown_report_asked() { return qEnvironmentVariableIsSet("TUMBLEWICK_REPORT_SHOWN"); }
bool window_report_asked() { return qEnvironmentVariableIsSet("TUMBLEWICK_REPORT_WINDOW"); }

class FirstPaintReport final : public QObject {
public:
  // `places_only`: a page of the window, whose paint is no start-up.
  explicit FirstPaintReport(bool places_only = false) : places_only_(places_only) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    watched->removeEventFilter(this);
    if (shown_report_asked() && !places_only_) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("shown %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && window_report_asked()) {
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisible() ||
            (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
             !qobject_cast<QComboBox*>(widget)))
          continue;
        const QPoint at = widget->mapTo(window->window(), QPoint(0, 0));
        std::printf("place %s %d %d %d %d\n", widget->objectName().toUtf8().constData(), at.x(),
                    at.y(), widget->width(), widget->height());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
          std::printf("text %s %s\n", widget->objectName().toUtf8().constData(),
                      button->text().toUtf8().constData());
      }
    }
    std::fflush(stdout);
    deleteLater();
    return false;
  }

private:
  bool places_only_;
};

// With the pointer at a known point of the desktop, its place in a window
// tells a test where the window is.
class PointerReport final : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWindowType()) return false;
    // Something of another client (a recording's layer) came over the pointer.
    if (event->type() == QEvent::Leave) {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == static_cast<QWindow*>(watched))
          std::printf("left %s\n", window->objectName().toUtf8().constData());
      std::fflush(stdout);
      return false;
    }
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter) return false;
    const auto* pointer = dynamic_cast<QSinglePointEvent*>(event);
    if (!pointer) return false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->windowHandle() != static_cast<QWindow*>(watched)) continue;
      const QPoint at = pointer->position().toPoint();
      std::printf("pointer %s %d %d\n", window->objectName().toUtf8().constData(), at.x(), at.y());
      std::fflush(stdout);
    }
    return false;
  }
};

// The end of the window's process, however it comes: workers are not waited
// for, keys that a playback holds go up, and the hotkeys give back the keys
// they took (sway keeps a bound key from every window until it is unbound).
// After SIGINT or SIGTERM the process then ends by that signal, as it would
// have without this.
[[noreturn]] void end_process(platform::Listener* hotkeys, int code, int signal_number) {
  if (auto* input = platform::services().input) input->injector().release_held_keys();
  if (hotkeys) hotkeys->stop();
  remove_window_socket();
  std::fflush(stdout);
  std::fflush(stderr);
  if (signal_number != 0) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
  }
  std::_Exit(code);
}

}  // namespace

void report_first_paint_if_asked(QWidget& widget) {
  if (!shown_report_asked() && !window_report_asked()) return;
  auto* report = new FirstPaintReport;
  report->setParent(&widget);
  widget.installEventFilter(report);
  static PointerReport* pointer_report = nullptr;
  if (window_report_asked() && !pointer_report) {
    pointer_report = new PointerReport;
    pointer_report->setParent(qApp);
    qApp->installEventFilter(pointer_report);
  }
}

void report_places_if_asked(QWidget& page) {
  if (!window_report_asked()) return;
  auto* report = new FirstPaintReport(true);
  report->setParent(&page);
  page.installEventFilter(report);
}

void report_status_if_asked(const QString& text) {
  if (!window_report_asked()) return;
  std::printf("status %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

void report_rows_if_asked(std::size_t rows) {
  if (!window_report_asked()) return;
  std::printf("rows %zu\n", rows);
  std::fflush(stdout);
}

void report_warning_if_asked(const QString& title, const QString& message) {
  if (!window_report_asked()) return;
  QString line = message;
  line.replace('\n', ' ');
  std::printf("warning %s: %s\n", title.toUtf8().constData(), line.toUtf8().constData());
  std::fflush(stdout);
}

int run_main_window(QApplication& application, platform::QtUi& ui,
                    const platform::StopSignals& stop_signals, int window_socket,
                    const std::optional<std::string>& file, const std::string& display_notice) {
  auto& services = platform::services();

  // The settings are read once, here; what the file held that could not be
  // used is told once the window is up.
  auto* settings = new SettingsStore;  // ends with the process, never deleted
  set_hotkeys({settings->values().record_hotkey, settings->values().play_hotkey});
  playback::set_stop_on_mouse_move(settings->values().stop_on_mouse_move);
  // The desktop's grant of remote control lasts to the next run. The token
  // comes on the playback's thread, which may hold the injector: a failed
  // write is told without waiting for the UI thread.
  services.input->keep_grant(
      kept_grant(*settings, services.input->wayland_native(), [](const std::string& failure) {
        platform::ui().post([failure] { platform::window().show_notice(failure); });
      }));

  // A recording whose desktop went away stops by itself, keeps its steps as
  // any stop does, and the status line says why.
  platform::set_input_lost_handler([](const std::string& why) {
    platform::ui().post([why] {
      const capture::RecordingOutcome outcome = capture::stop_recording(false);
      if (!outcome.stopped) return;
      platform::window().set_status(
          why + " " +
          steps::filled(steps::translated("Recording", "Stopped. %1 clicks recorded."),
                        {steps::whole_number_text(static_cast<std::int64_t>(outcome.steps))}));
    });
  });

  // 5. The hotkeys, before the window exists; presses before ui.ready() are
  // dropped. A listener that cannot start is reported once the window is up.
  std::string input_problem = services.input->unavailable_reason();
  std::unique_ptr<platform::Listener> hotkey_listener;
  // A native Wayland desktop that offers no global hotkeys: the rest works,
  // and the hotkey box says so instead of the warning that nothing can work.
  std::string no_hotkeys;
  capture::set_keys_not_recorded([] {
    const HotkeyKeys keys = current_hotkeys();
    return std::vector<platform::KeyCombination>{keys.record, keys.play};
  });
  if (input_problem.empty()) {
    try {
      hotkey_listener = register_hotkeys(*services.input);
    } catch (const std::exception& failure) {
      if (services.input->wayland_native()) {
        no_hotkeys = failure.what();
      } else {
        const HotkeyKeys keys = current_hotkeys();
        input_problem = "The hotkeys " + platform::combination_text(keys.record) + " and " +
                        platform::combination_text(keys.play) +
                        " could not be set up: " + failure.what();
      }
    }
  }

  // 6. The window, then 7. its widgets.
  use_dark_appearance(application);
  auto* window = new MainWindow;  // ends with the process, never deleted
  try {
    set_window_icon(*window, resource_path("tumblewick.ico"));
  } catch (...) {
    // No working directory to resolve against: the default icon stays.
  }
  auto* window_ops = new QtWindow(*window, ui);
  services.window = window_ops;
  new HotkeyChooser(*window, *settings);  // lives as long as the window
  window->keep_pause_in(*settings);
  window->keep_speed_in(*settings);
  window->keep_record_keys_in(*settings);
  if (auto* clicker = window->findChild<ClickerPage*>()) clicker->keep_in(*settings);
  new RecentScriptsMenu(*window, *settings);  // lives as long as the window

  // Closing the window ends the process at once, unless the user chose that
  // a playback goes on in the tray: the window is then only hidden, and the
  // tray's Quit ends the process. Qt's own quit with the last window would
  // end it too when a notice closes over the hidden window.
  platform::Listener* const listener = hotkey_listener.get();
  TrayIcon* tray = nullptr;
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    application.setQuitOnLastWindowClosed(false);
    tray = new TrayIcon(*window, *window_ops, *settings,
                        [listener] { end_process(listener, 0, 0); });
  }
  window->on_closed = [listener, tray] {
    if (tray && tray->keeps_running_on_close()) {
      tray->tell_kept_running();
      return;
    }
    end_process(listener, 0, 0);
  };

  report_first_paint_if_asked(*window);
  if (!no_hotkeys.empty()) window->show_hotkeys_unavailable(no_hotkeys);
  window->show();
  // What this desktop leaves out (a Wayland session) and what the settings
  // file held that could not be used are said once, in a notice that does
  // not get in the way.
  std::string notice = services.input->session_notice();
  if (!display_notice.empty())
    notice += (notice.empty() ? "" : "\n\n") +
              steps::translated("DisplayChoice", display_notice.c_str());
  if (!settings->problem().empty()) notice += (notice.empty() ? "" : "\n\n") + settings->problem();
  QTimer::singleShot(0, window, [window, window_ops, &ui, input_problem, notice, file] {
    ui.set_ready();
    if (!notice.empty()) window_ops->show_notice(notice);
    if (!input_problem.empty()) warn_input_unavailable(window, input_problem);
    if (file) steps::load_script_file(*file);
  });
  // A later start of the program comes to this window instead.
  if (window_socket >= 0) {
    serve_window(*window, window_socket, [window](const std::optional<std::string>& given) {
      window->showNormal();
      window->raise();
      window->activateWindow();
      if (given) steps::load_script_file(*given);
    });
  }

  // 8. The event loop; whatever ends it, the process ends the same way.
  const int code = application.exec();
  end_process(hotkey_listener.get(), code, stop_signals.received());
}

}  // namespace app
