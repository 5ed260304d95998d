#pragma once
// The window of the command line: there is none. Statuses and warnings go to
// standard error, one line each; the switches and the repeat count are the
// command's options; the list view and the dialogs are not there.

#include <mutex>
#include <string>

#include "platform/window.h"

namespace app {

struct ConsoleSettings {
  // How the command's run is stopped ("F9 or Ctrl+C"): the statuses name it
  // where the window's name a button, which the command line does not have.
  std::string stop_keys = "Ctrl+C";
  std::string repeat_text = "1";
  bool deviation = false;
  bool random_delay = false;
  bool random_breaks = false;
  bool record_keys = false;  // record --keys
};

class ConsoleWindow final : public platform::WindowOps {
public:
  explicit ConsoleWindow(ConsoleSettings settings) : settings_(std::move(settings)) {}

  void set_status(const std::string& text) override;
  std::string status_text() override;
  void set_record_button_text(const std::string&) override {}
  void set_play_button_text(const std::string&) override {}
  void set_pick_button_enabled(bool) override {}
  void set_pick_area_button_enabled(bool) override {}
  bool deviation_var() override { return settings_.deviation; }
  bool random_delay_var() override { return settings_.random_delay; }
  bool random_breaks_var() override { return settings_.random_breaks; }
  bool record_keys_var() override { return settings_.record_keys; }
  std::string repeat_entry_text() override { return settings_.repeat_text; }
  void remove_all_rows() override {}
  // The list is shown whole after each change: its rows are these.
  void append_rows(const std::vector<std::string>& rows) override;
  int row_count() override { return 0; }
  double scroll_fraction() override { return 0.0; }
  void scroll_to_fraction(double) override {}
  void clear_selection() override {}
  void select_row(int) override {}
  void see_row(int) override {}
  std::vector<int> selected_rows() override { return {}; }
  std::optional<int> nearest_row(int) override { return std::nullopt; }
  void show_warning(const std::string& title, const std::string& message) override;
  void show_notice(const std::string& message) override;
  std::optional<std::string> ask_save_path(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> ask_open_path(const platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  void open_edit_dialog(const platform::EditDialogContents&, platform::EditSaveHandler) override {}
  void open_overlay() override {}
  int overlay_add_rect(int, int) override { return 0; }
  void overlay_move_rect(int, int, int, int, int) override {}
  void close_overlay() override {}
  void show_pick_hint(const std::string&, std::function<void()>) override {}
  void close_pick_hint() override {}

  // The warnings and notices shown so far, for the exit status.
  int warning_count();
  int notice_count();

private:
  void print_line(const std::string& line);

  ConsoleSettings settings_;
  std::mutex mutex_;
  std::string status_ = "Ready.";
  int warnings_ = 0;
  int notices_ = 0;
};

}  // namespace app
