#include "platform/fake/fake_window.h"

#include <algorithm>
#include <cmath>

namespace platform::fake {

void FakeWindow::set_status(const std::string& text) {
  on_ui([&] {
    state_.status = text;
    // Each call is kept, even when the text stays the same, so a test can check statuses that were
    // soon replaced.
    state_.status_history.push_back(text);
  });
}
std::string FakeWindow::status_text() {
  return on_ui([&] { return state_.status; });
}
void FakeWindow::set_record_button_text(const std::string& text) {
  on_ui([&] { state_.record_text = text; });
}
void FakeWindow::set_play_button_text(const std::string& text) {
  on_ui([&] { state_.play_text = text; });
}
void FakeWindow::set_pick_button_enabled(bool enabled) {
  on_ui([&] { state_.pick_enabled = enabled; });
}
void FakeWindow::set_pick_area_button_enabled(bool enabled) {
  on_ui([&] { state_.pick_area_enabled = enabled; });
}
std::optional<ScreenRect> FakeWindow::record_button_rect() {
  return on_ui([&] { return state_.record_button; });
}
bool FakeWindow::deviation_var() {
  return on_ui([&] { return state_.deviation; });
}
bool FakeWindow::random_delay_var() {
  return on_ui([&] { return state_.random_delay; });
}
bool FakeWindow::random_breaks_var() {
  return on_ui([&] { return state_.random_breaks; });
}
bool FakeWindow::record_keys_var() {
  return on_ui([&] { return state_.record_keys; });
}
std::string FakeWindow::repeat_entry_text() {
  return on_ui([&] { return state_.repeat_text; });
}

std::string FakeWindow::speed_entry_text() {
  return on_ui([&] { return state_.speed_text; });
}

void FakeWindow::remove_all_rows() {
  on_ui([&] {
    // The selection is an index into the rows and must go with them. The scroll fraction stays:
    // refilling with the same number of rows shows the same top row.
    state_.rows.clear();
    state_.selected.reset();
  });
}
void FakeWindow::append_rows(const std::vector<std::string>& rows) {
  on_ui([&] { state_.rows.insert(state_.rows.end(), rows.begin(), rows.end()); });
}
int FakeWindow::row_count() {
  return on_ui([&] { return static_cast<int>(state_.rows.size()); });
}

double FakeWindow::scroll_fraction() {
  return on_ui([&] { return state_.fraction; });
}

void FakeWindow::scroll_to_fraction(double fraction) {
  on_ui([&] {
    // Like a list view: snap to the nearest row and never scroll past the
    // point where the last row sits at the bottom.
    const int n = static_cast<int>(state_.rows.size());
    if (n == 0) {
      state_.fraction = 0.0;
      return;
    }
    // With 10 rows and 4 visible, 0.34 gives row 3 and is stored as 0.3, while 0.9 gives row 9, is
    // held to 10 - 4 = 6 and is stored as 0.6. When all rows fit, the inner max keeps the upper
    // bound at 0, as clamp needs bounds in order.
    int top = static_cast<int>(std::lround(fraction * n));
    top = std::clamp(top, 0, std::max(0, n - state_.visible_rows));
    state_.fraction = static_cast<double>(top) / n;
  });
}
void FakeWindow::clear_selection() {
  on_ui([&] { state_.selected.reset(); });
}
void FakeWindow::select_row(int row) {
  on_ui([&] {
    // A row out of range leaves both the selection and its history alone. Selecting the same row
    // again does add to the history.
    if (row < 0 || row >= static_cast<int>(state_.rows.size())) return;
    state_.selected = row;
    state_.selection_history.push_back(row);
  });
}
void FakeWindow::see_row(int row) {
  on_ui([&] {
    const int n = static_cast<int>(state_.rows.size());
    if (row < 0 || row >= n) return;
    // Scrolls no further than needed. With 10 rows, 4 visible and row 3 on top, row 5 changes
    // nothing, row 1 becomes the top, and row 8 gives 8 - 4 + 1 = 5, which puts it at the bottom.
    int top = static_cast<int>(std::lround(state_.fraction * n));
    if (row < top) top = row;
    if (row >= top + state_.visible_rows) top = row - state_.visible_rows + 1;
    state_.fraction = static_cast<double>(top) / n;
  });
}
std::vector<int> FakeWindow::selected_rows() {
  return on_ui(
      [&] { return state_.selected ? std::vector<int>{*state_.selected} : std::vector<int>{}; });
}
std::optional<int> FakeWindow::nearest_row(int y) {
  return on_ui([&]() -> std::optional<int> {
    const int n = static_cast<int>(state_.rows.size());
    if (n == 0) return std::nullopt;
    const int top = static_cast<int>(std::lround(state_.fraction * n));
    const int last = std::min(n - 1, top + state_.visible_rows - 1);
    // A place above the list gives the row before the top, which the clamp turns into the top row;
    // a place below gives the last visible row. With top 3, 4 visible rows of height 20 and y = 50
    // the answer is 3 + 2 = 5. row_height must not be 0.
    const int row = top + (y < 0 ? -1 : y / state_.row_height);
    return std::clamp(row, top, last);
  });
}

void FakeWindow::show_warning(const std::string& title, const std::string& message) {
  // Captures copies, since a posted call may run after the caller's strings are gone. It takes the
  // lock itself because it does not go through on_ui.
  auto add = [this, title, message] {
    std::lock_guard lock(mutex_);
    state_.warnings.emplace_back(title, message);
  };
  // Off the UI thread a warning is queued and the caller goes on, as in the
  // real window.
  if (ui_.on_ui_thread())
    add();
  else
    ui_.post(add);
}
void FakeWindow::show_notice(const std::string& message) {
  auto add = [this, message] {
    std::lock_guard lock(mutex_);
    state_.notices.push_back(message);
  };
  if (ui_.on_ui_thread())
    add();
  else
    ui_.post(add);
}
std::optional<std::string> FakeWindow::ask_save_path(const FileDialogOptions& options) {
  return on_ui([&]() -> std::optional<std::string> {
    // Recorded before the answer is looked up, so a dialog without a prepared answer shows up too.
    // Answers are used once, in the order they were queued.
    state_.dialogs.push_back(options);
    if (state_.save_answers.empty()) return std::nullopt;
    auto answer = state_.save_answers.front();
    state_.save_answers.pop_front();
    return answer;
  });
}
std::optional<std::string> FakeWindow::ask_open_path(const FileDialogOptions& options) {
  return on_ui([&]() -> std::optional<std::string> {
    state_.dialogs.push_back(options);
    if (state_.open_answers.empty()) return std::nullopt;
    auto answer = state_.open_answers.front();
    state_.open_answers.pop_front();
    return answer;
  });
}
void FakeWindow::open_edit_dialog(const EditDialogContents& contents, EditSaveHandler on_save) {
  // Dialogs are addressed by their place in dialogs_. A saved one is only marked as not open, so
  // the indexes of the others do not shift.
  on_ui([&] { dialogs_.push_back(EditDialog{contents, std::move(on_save), true}); });
}
void FakeWindow::open_overlay() {
  on_ui([&] {
    state_.overlay_open = true;
    ++state_.overlay_opened;
    // Rectangle ids are indexes, so they start at 0 again with each opening. Closing keeps the
    // rectangles, and a test can still look at them afterwards.
    state_.overlay_rects.clear();
  });
}
int FakeWindow::overlay_add_rect(int x, int y) {
  return on_ui([&] {
    state_.overlay_rects.push_back({x, y, x, y});
    return static_cast<int>(state_.overlay_rects.size()) - 1;
  });
}
void FakeWindow::overlay_move_rect(int id, int x0, int y0, int x1, int y1) {
  on_ui([&] {
    // An id that does not exist is ignored.
    if (id >= 0 && id < static_cast<int>(state_.overlay_rects.size()))
      state_.overlay_rects[static_cast<std::size_t>(id)] = {x0, y0, x1, y1};
  });
}
void FakeWindow::show_pick_hint(const std::string& text, std::function<void()> on_cancel) {
  on_ui([&] {
    state_.pick_hint = text;
    on_hint_cancel_ = std::move(on_cancel);
  });
}

void FakeWindow::close_pick_hint() {
  on_ui([&] {
    state_.pick_hint.reset();
    on_hint_cancel_ = nullptr;
  });
}

bool FakeWindow::press_escape_on_hint() {
  // The cancel runs outside the window's lock, as a key press would.
  const auto cancel = ui_.read([&] {
    std::lock_guard lock(mutex_);
    return on_hint_cancel_;
  });
  // No handler means no hint is up, or it was shown without one. Otherwise the copy is called, so
  // the handler can close the hint, which clears on_hint_cancel_, while it runs. The press itself
  // does not close the hint.
  if (!cancel) return false;
  ui_.call(cancel);
  return true;
}

void FakeWindow::close_overlay() {
  on_ui([&] { state_.overlay_open = false; });
}

FakeWindow::State FakeWindow::state() {
  std::lock_guard lock(mutex_);
  return state_;
}
void FakeWindow::update(const std::function<void(State&)>& change) {
  on_ui([&] { change(state_); });
}

std::size_t FakeWindow::edit_dialog_count() {
  std::lock_guard lock(mutex_);
  return dialogs_.size();
}
EditDialogContents FakeWindow::edit_dialog_contents(std::size_t index) {
  std::lock_guard lock(mutex_);
  return dialogs_.at(index).contents;
}
bool FakeWindow::press_save(std::size_t index, const EditDialogValues& values) {
  return ui_.read([&] {
    EditSaveHandler save;
    {
      std::lock_guard lock(mutex_);
      // A dialog that is already closed does not call its handler again. An index that was never
      // opened makes at() throw.
      if (!dialogs_.at(index).open) return false;
      save = dialogs_.at(index).on_save;
    }
    // The handler runs without the window's lock: it calls window operations.
    const EditSaveResult result = save(values);
    // Looked up by index again, as the handler ran without the lock and may have opened another
    // dialog. A refused save leaves the dialog open, and the field it names can be read with
    // edit_dialog_wrong_field.
    std::lock_guard lock(mutex_);
    if (result.saved) dialogs_.at(index).open = false;
    dialogs_.at(index).wrong = result.wrong;
    return result.saved;
  });
}

EditField FakeWindow::edit_dialog_wrong_field(std::size_t index) {
  std::lock_guard lock(mutex_);
  return dialogs_.at(index).wrong;
}

}  // namespace platform::fake
