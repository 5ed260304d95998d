#pragma once
// The window operations of the logic code, carried out on the Qt main window.

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "app/overlay.h"
#include "platform/window.h"

namespace platform {
class Ui;
}

namespace app {

class MainWindow;

class QtWindow final : public platform::WindowOps {
public:
  QtWindow(MainWindow& window, platform::Ui& ui);
  ~QtWindow() override;

  void set_status(const std::string& text) override;
  std::string status_text() override;
  void set_record_button_text(const std::string& text) override;
  void set_play_button_text(const std::string& text) override;
  void set_pick_button_enabled(bool enabled) override;
  void set_pick_area_button_enabled(bool enabled) override;
  std::optional<platform::ScreenRect> record_button_rect() override;
  bool deviation_var() override;
  bool random_delay_var() override;
  bool random_breaks_var() override;
  bool record_keys_var() override;
  std::string repeat_entry_text() override;
  std::string pause_entry_text() override;
  std::string speed_entry_text() override;
  void remove_all_rows() override;
  void append_rows(const std::vector<std::string>& rows) override;
  int row_count() override;
  double scroll_fraction() override;
  void scroll_to_fraction(double fraction) override;
  void clear_selection() override;
  void select_row(int row) override;
  void see_row(int row) override;
  std::vector<int> selected_rows() override;
  std::optional<int> nearest_row(int y) override;
  void show_warning(const std::string& title, const std::string& message) override;
  void show_notice(const std::string& message) override;
  std::optional<std::string> ask_save_path(const platform::FileDialogOptions& options) override;
  std::optional<std::string> ask_open_path(const platform::FileDialogOptions& options) override;
  void open_edit_dialog(const platform::EditDialogContents& contents,
                        platform::EditSaveHandler on_save) override;
  void open_overlay() override;
  int overlay_add_rect(int x, int y) override;
  void overlay_move_rect(int id, int x0, int y0, int x1, int y1) override;
  void close_overlay() override;
  void show_pick_hint(const std::string& text, std::function<void()> on_cancel) override;
  void close_pick_hint() override;
  std::unique_ptr<platform::Listener> listen_on_overlay(platform::MouseHandlers handlers) override;

  // What the record and play buttons show to be under way: a playback from
  // its start until its worker has ended, which a stop request does not
  // cut short. Read on the UI thread; `on_activity_changed` runs there after
  // each change of either button.
  struct Activity {
    bool recording = false;
    bool playing = false;
  };
  Activity activity() const { return activity_; }
  std::function<void()> on_activity_changed;

  // The open overlay and the notice popup, for a look from the UI thread.
  Overlay* overlay() const { return overlay_; }
  PickHint* pick_hint() const { return pick_hint_; }
  QLabel* notice() const { return notice_; }

private:
  std::optional<std::string> ask_path(const platform::FileDialogOptions& options, bool save);

  // Whether the record button's latest press came from the mouse.
  class PressWatch final : public QObject {
  public:
    using QObject::QObject;
    bool by_mouse = false;
    bool eventFilter(QObject* watched, QEvent* event) override;
  };

  MainWindow& window_;
  platform::Ui& ui_;
  QPointer<Overlay> overlay_;
  std::vector<QPointer<Overlay>> output_overlays_;  // native Wayland: one per output
  QPointer<PickHint> pick_hint_;
  QPointer<QLabel> notice_;
  QPointer<QTimer> notice_timer_;
  QPointer<PressWatch> record_press_;
  Activity activity_;
};

}  // namespace app
