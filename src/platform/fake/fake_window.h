#pragma once
// A window without widgets: it keeps what the real one would show, carries out
// each operation on the given UI thread like the real one, and lets a test
// set the values a user would type or switch.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/window.h"

namespace platform::fake {

class FakeWindow final : public WindowOps {
public:
  explicit FakeWindow(Ui& ui) : ui_(ui) {}

  void set_status(const std::string& text) override;
  std::string status_text() override;
  void set_record_button_text(const std::string& text) override;
  void set_play_button_text(const std::string& text) override;
  void set_pick_button_enabled(bool enabled) override;
  void set_pick_area_button_enabled(bool enabled) override;
  std::optional<ScreenRect> record_button_rect() override;
  bool deviation_var() override;
  bool random_delay_var() override;
  bool random_breaks_var() override;
  bool record_keys_var() override;
  std::string repeat_entry_text() override;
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
  std::optional<std::string> ask_save_path(const FileDialogOptions& options) override;
  std::optional<std::string> ask_open_path(const FileDialogOptions& options) override;
  void open_edit_dialog(const EditDialogContents& contents, EditSaveHandler on_save) override;
  void open_overlay() override;
  int overlay_add_rect(int x, int y) override;
  void overlay_move_rect(int id, int x0, int y0, int x1, int y1) override;
  void close_overlay() override;
  void show_pick_hint(const std::string& text, std::function<void()> on_cancel) override;
  void close_pick_hint() override;
  // Presses Escape on the shown pick hint, on the UI thread; false when none is shown.
  bool press_escape_on_hint();

  // What the window shows, and what happened to it. Read these from the test
  // thread; each takes the window's lock.
  struct State {
    std::string status = "Ready.";
    std::vector<std::string> status_history;  // every text set, in order
    std::string record_text = "Record";
    std::optional<ScreenRect> record_button;  // on the screen; nothing when not shown
    std::string play_text = "Play";
    bool pick_enabled = true;
    bool pick_area_enabled = true;
    bool deviation = false;
    bool random_delay = false;
    bool random_breaks = false;
    bool record_keys = false;
    std::string repeat_text = "1";
    std::string speed_text;  // empty: the speed stays as it was set
    std::vector<std::string> rows;
    std::optional<int> selected;
    std::vector<int> selection_history;  // every row selected, in order
    double fraction = 0.0;
    int visible_rows = 12;  // rows in view, for scroll and nearest row
    int row_height = 20;    // pixels, for nearest row
    std::vector<std::pair<std::string, std::string>> warnings;  // title, message
    std::vector<std::string> notices;
    std::deque<std::optional<std::string>> save_answers;  // what the save dialog returns
    std::deque<std::optional<std::string>> open_answers;
    std::vector<FileDialogOptions> dialogs;  // every file dialog shown
    bool overlay_open = false;
    int overlay_opened = 0;
    std::vector<std::vector<int>> overlay_rects;  // corners x0, y0, x1, y1 by id
    std::optional<std::string> pick_hint;         // the hint shown now
  };
  State state();
  void update(const std::function<void(State&)>& change);

  struct EditDialog {
    EditDialogContents contents;
    EditSaveHandler on_save;
    bool open = true;
    EditField wrong = EditField::none;  // what the last refused Save pointed at
  };
  // The edit dialogs opened so far, in order.
  std::size_t edit_dialog_count();
  EditDialogContents edit_dialog_contents(std::size_t index);
  // Presses Save in dialog `index` on the UI thread; returns whether it closed.
  bool press_save(std::size_t index, const EditDialogValues& values);
  EditField edit_dialog_wrong_field(std::size_t index);

private:
  template <class F>
  auto on_ui(F&& f) {
    return ui_.read([&] {
      std::lock_guard lock(mutex_);
      return f();
    });
  }

  Ui& ui_;
  std::mutex mutex_;
  State state_;
  std::vector<EditDialog> dialogs_;
  std::function<void()> on_hint_cancel_;
};

}  // namespace platform::fake
