#pragma once
// The main window: one column of controls on a dark green background.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class QtUi;
class StopSignals;
}  // namespace platform

namespace app {

class HotkeyLabel;
class SettingsStore;
class StepListView;
class StatusLabel;
class StepHistory;
class SwitchButton;
class ToolTip;

// Full path of a data file in the resource directory: the installed data
// folder for an installed program, otherwise the current working directory,
// made absolute. The file itself is not looked at.
std::string resource_path(const std::string& relative_path);
std::filesystem::path resource_directory();

// Sets the window icon from a file; a missing or unusable file changes
// nothing. Returns whether the icon was set.
bool set_window_icon(QWidget& window, const std::string& path);

// The application-wide dark appearance: Fusion with a dark palette.
void use_dark_appearance(QApplication& application);

// The window's widgets. Only the window, its adapter (QtWindow) and the tests
// reach them; everything else goes through platform::WindowOps.
struct MainWindowWidgets {
  QLabel* title_label = nullptr;
  QFrame* top_button_frame = nullptr;
  QPushButton* record_button = nullptr;
  QFrame* pick_row_frame = nullptr;
  QPushButton* pick_button = nullptr;
  QPushButton* pick_area_button = nullptr;
  QFrame* pointer_row_frame = nullptr;
  QPushButton* pointer_button = nullptr;  // "Add Click at Pointer"
  StepListView* step_list = nullptr;
  QFrame* edit_delete_frame = nullptr;
  QPushButton* edit_button = nullptr;
  QPushButton* delete_button = nullptr;
  QFrame* repeat_frame = nullptr;
  QLabel* repeat_label = nullptr;
  QLineEdit* repeat_entry = nullptr;
  QLabel* repeat_help = nullptr;
  QLabel* pause_label = nullptr;
  QLineEdit* pause_entry = nullptr;
  QLabel* pause_help = nullptr;
  QLabel* speed_label = nullptr;
  QLineEdit* speed_entry = nullptr;
  QLabel* speed_help = nullptr;
  QFrame* toggles_container = nullptr;
  QFrame* deviation_frame = nullptr;
  SwitchButton* deviation_checkbox = nullptr;
  QFrame* random_delay_frame = nullptr;
  SwitchButton* random_delay_checkbox = nullptr;
  QFrame* random_breaks_frame = nullptr;
  SwitchButton* random_breaks_checkbox = nullptr;
  QFrame* record_keys_frame = nullptr;
  SwitchButton* record_keys_checkbox = nullptr;  // "Record Keys", remembered
  QPushButton* play_button = nullptr;
  StatusLabel* status_label = nullptr;
  QFrame* save_load_frame = nullptr;
  QPushButton* save_button = nullptr;
  QPushButton* load_button = nullptr;
  QFrame* hotkey_section = nullptr;
  QFrame* hotkey_title_row = nullptr;
  QLabel* hotkey_help_icon = nullptr;
  QFrame* f6_row = nullptr;
  QLabel* record_hint_label = nullptr;
  HotkeyLabel* record_key_label = nullptr;  // the record hotkey; a click chooses another
  QFrame* f9_row = nullptr;
  QLabel* play_hint_label = nullptr;
  HotkeyLabel* play_key_label = nullptr;

  // The hover helps live as long as the window.
  std::vector<std::unique_ptr<ToolTip>> tooltips;
};

// A class because Qt reports the close of a window only to a QWidget.
class MainWindow final : public QWidget {
  Q_OBJECT
public:
  MainWindow();
  ~MainWindow() override;

  // Runs when the user closes the window.
  std::function<void()> on_closed;

  // On a desktop that offers no global hotkeys: the hotkey box shows `why`
  // in place of its key rows, which would promise keys that do nothing.
  void show_hotkeys_unavailable(const std::string& why);

  // Undo and redo of the step list (Ctrl+Z, Ctrl+Shift+Z).
  StepHistory& history() { return *history_; }

  // The pause field starts at the saved pause and saves each valid value
  // typed into it; a failed write is told as a notice.
  void keep_pause_in(SettingsStore& settings);
  // The speed field likewise.
  void keep_speed_in(SettingsStore& settings);
  // "Record Keys" starts as saved and saves each change; a failed write is
  // told as a notice.
  void keep_record_keys_in(SettingsStore& settings);

protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // The designed size where the screen has room for it; otherwise no taller
  // than the screen, and never smaller than what keeps every control whole.
  void fit_to_screen();
  static constexpr QSize designed_size{480, 830};

  MainWindowWidgets widgets_;
  StepHistory* history_ = nullptr;

  friend class QtWindow;
  friend class HotkeyChooser;      // the hotkey box's key labels and hints
  friend struct MainWindowAccess;  // the tests' way in
};

// With TUMBLEWICK_REPORT_SHOWN set, prints "shown <monotonic seconds>" on
// standard output when the widget is first painted (for the benchmarks); with
// TUMBLEWICK_REPORT_WINDOW set, the places of its buttons and entries, and
// from then on the pointer over the program's windows (for the tests on
// Wayland).
void report_first_paint_if_asked(QWidget& widget);
// With TUMBLEWICK_REPORT_WINDOW set, the places of the buttons and entries
// of a page the next time it is painted, as for the window.
void report_places_if_asked(QWidget& page);
// With TUMBLEWICK_REPORT_WINDOW set, prints "status TEXT" for each status.
void report_status_if_asked(const QString& text);
// With TUMBLEWICK_REPORT_WINDOW set, prints "warning TITLE: MESSAGE" (the
// message on one line) for each warning box.
void report_warning_if_asked(const QString& title, const QString& message);
// With TUMBLEWICK_REPORT_WINDOW set, prints "rows N", the rows of the step list
// after each append, so that a test knows when a recording has its clicks.
void report_rows_if_asked(std::size_t rows);

// Registers the hotkeys, builds the window, runs the event loop, and ends the
// process when the window closes.
// SIGINT and SIGTERM, which `stop_signals` waits for, end it as closing the
// window does.
// `window_socket`, when not -1, is the session's claimed socket, through
// which a later start hands over; `file`, when given, is loaded once the
// window is up. `display_notice` says what the display the window opened on
// leaves out; it joins the session's notice.
int run_main_window(QApplication& application, platform::QtUi& ui,
                    const platform::StopSignals& stop_signals, int window_socket,
                    const std::optional<std::string>& file, const std::string& display_notice = {});

}  // namespace app
