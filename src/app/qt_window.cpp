#include "app/qt_window.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <climits>

#include "app/edit_dialog.h"
#include "app/main_window.h"
#include "app/overlay.h"
#include "app/status_label.h"
#include "app/step_list_view.h"
#include "app/switch_button.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "steps/activity.h"

namespace app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

void set_button_text(QPushButton* button, const QString& text) {
  button->setText(text);
  button->setAccessibleName(text);
}

// How long a notice stays up before it goes by itself.
constexpr int notice_milliseconds = 6000;

}  // namespace

QtWindow::QtWindow(MainWindow& window, platform::Ui& ui) : window_(window), ui_(ui) {
  QPushButton* record_button = window_.widgets_.record_button;
  record_press_ = new PressWatch(record_button);
  record_button->installEventFilter(record_press_);
  // After the button's own handler, which reads it: a later click by a key
  // or a screen reader must not find this click's mouse press.
  QObject::connect(record_button, &QPushButton::clicked, record_press_,
                   [watch = record_press_.data()] { watch->by_mouse = false; });
}

bool QtWindow::PressWatch::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) by_mouse = true;
  if (event->type() == QEvent::KeyPress) by_mouse = false;
  return false;
}

QtWindow::~QtWindow() {
  delete overlay_.data();
  delete pick_hint_.data();
  delete notice_.data();
}

void QtWindow::set_status(const std::string& text) {
  ui_.call([this, t = q(text)] {
    window_.widgets_.status_label->setText(t);
    report_status_if_asked(t);
  });
}

std::string QtWindow::status_text() {
  return ui_.read([this] { return window_.widgets_.status_label->text().toStdString(); });
}

// A toggle sets its flag before it changes its button, and clears it before
// the button goes back, so the flag read here says what the button now
// shows. Each button answers for its own activity only: a stop request
// clears is_playing while the button still reads "Stop" until the worker
// has ended.
void QtWindow::set_record_button_text(const std::string& text) {
  ui_.call([this, t = q(text), recording = steps::is_recording.load()] {
    set_button_text(window_.widgets_.record_button, t);
    activity_.recording = recording;
    if (on_activity_changed) on_activity_changed();
  });
}

void QtWindow::set_play_button_text(const std::string& text) {
  ui_.call([this, t = q(text), playing = steps::is_playing.load()] {
    set_button_text(window_.widgets_.play_button, t);
    activity_.playing = playing;
    if (on_activity_changed) on_activity_changed();
  });
}

void QtWindow::set_pick_button_enabled(bool enabled) {
  ui_.call([this, enabled] { window_.widgets_.pick_button->setEnabled(enabled); });
}

void QtWindow::set_pick_area_button_enabled(bool enabled) {
  ui_.call([this, enabled] { window_.widgets_.pick_area_button->setEnabled(enabled); });
}

std::optional<platform::ScreenRect> QtWindow::record_button_rect() {
  return ui_.read([this]() -> std::optional<platform::ScreenRect> {
    const QPushButton* button = window_.widgets_.record_button;
    if (!button->isVisible()) return std::nullopt;
    // A Wayland window does not know where it lies on the screen. Every
    // mouse press that reaches it while recording came through the capture
    // layer, which recorded it just before passing it on: a stop by a mouse
    // press on the button finds that press last, wherever it lay.
    if (platform::services().input && platform::services().input->wayland_native()) {
      if (!record_press_ || !record_press_->by_mouse) return std::nullopt;
      return platform::ScreenRect{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};
    }
    // The listener reports device pixels; Qt places widgets in scaled ones.
    const qreal ratio = button->devicePixelRatioF();
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    return platform::ScreenRect{qRound(origin.x() * ratio), qRound(origin.y() * ratio),
                                qRound(button->width() * ratio), qRound(button->height() * ratio)};
  });
}

bool QtWindow::deviation_var() {
  return ui_.read([this] { return window_.widgets_.deviation_checkbox->isChecked(); });
}

bool QtWindow::random_delay_var() {
  return ui_.read([this] { return window_.widgets_.random_delay_checkbox->isChecked(); });
}

bool QtWindow::random_breaks_var() {
  return ui_.read([this] { return window_.widgets_.random_breaks_checkbox->isChecked(); });
}

bool QtWindow::record_keys_var() {
  return ui_.read([this] { return window_.widgets_.record_keys_checkbox->isChecked(); });
}

std::string QtWindow::repeat_entry_text() {
  return ui_.read([this] { return window_.widgets_.repeat_entry->text().toStdString(); });
}

std::string QtWindow::pause_entry_text() {
  return ui_.read([this] { return window_.widgets_.pause_entry->text().toStdString(); });
}

std::string QtWindow::speed_entry_text() {
  return ui_.read([this] { return window_.widgets_.speed_entry->text().toStdString(); });
}

void QtWindow::remove_all_rows() {
  ui_.call([this] { window_.widgets_.step_list->remove_all_rows(); });
}

void QtWindow::append_rows(const std::vector<std::string>& rows) {
  const auto append = [this](const std::vector<std::string>& added) {
    window_.widgets_.step_list->append_rows(added);
    report_rows_if_asked(static_cast<std::size_t>(window_.widgets_.step_list->row_count()));
  };
  if (ui_.on_ui_thread()) {
    append(rows);
    return;
  }
  ui_.call([append, rows] { append(rows); });
}

int QtWindow::row_count() {
  return ui_.read([this] { return window_.widgets_.step_list->row_count(); });
}

double QtWindow::scroll_fraction() {
  return ui_.read([this] { return window_.widgets_.step_list->scroll_fraction(); });
}

void QtWindow::scroll_to_fraction(double fraction) {
  ui_.call([this, fraction] { window_.widgets_.step_list->scroll_to_fraction(fraction); });
}

void QtWindow::clear_selection() {
  ui_.call([this] { window_.widgets_.step_list->clearSelection(); });
}

void QtWindow::select_row(int row) {
  ui_.call([this, row] { window_.widgets_.step_list->select_row(row); });
}

void QtWindow::see_row(int row) {
  ui_.call([this, row] { window_.widgets_.step_list->see_row(row); });
}

std::vector<int> QtWindow::selected_rows() {
  return ui_.read([this] { return window_.widgets_.step_list->selected_rows(); });
}

std::optional<int> QtWindow::nearest_row(int y) {
  return ui_.read([this, y] { return window_.widgets_.step_list->nearest_row(y); });
}

void QtWindow::show_warning(const std::string& title, const std::string& message) {
  auto show = [this, t = q(title), m = q(message)] {
    report_warning_if_asked(t, m);
    // A box raised from the edit dialog belongs to it, so the dialog stays
    // above the main window when the box closes.
    QWidget* owner = &window_;
    if (auto* dialog = qobject_cast<EditDialog*>(QApplication::activeWindow())) owner = dialog;
    QMessageBox::warning(owner, t, m, QMessageBox::Ok);
  };
  // Off the UI thread (a hotkey) nothing waits for the box to be closed.
  if (ui_.on_ui_thread())
    show();
  else
    ui_.post(show);
}

void QtWindow::show_notice(const std::string& message) {
  ui_.call([this, m = q(message)] {
    // One popup, reused: repeated failures replace its text instead of
    // stacking up boxes, and it never takes the focus.
    if (!notice_) {
      // Clicks go through it to the buttons beneath.
      notice_ = new QLabel(&window_,
                           Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
      notice_->setObjectName("notice_popup");
      notice_->setAttribute(Qt::WA_ShowWithoutActivating);
      notice_->setWordWrap(true);
      notice_->setStyleSheet(
          "QLabel { background-color: #FFF4E0; color: #5A2A00; border: 1px solid #B3541E;"
          " padding: 6px 8px; }");
      notice_timer_ = new QTimer(notice_);
      notice_timer_->setSingleShot(true);
      QObject::connect(notice_timer_, &QTimer::timeout, notice_, &QWidget::hide);
    }
    notice_->setText(m);
    const int width = std::max(200, window_.width() - 40);
    notice_->setFixedWidth(width);
    notice_->adjustSize();
    const QWidget* status = window_.widgets_.status_label;
    const QPoint below_status = status->mapToGlobal(QPoint(0, status->height() + 2));
    notice_->move(window_.mapToGlobal(QPoint(20, 0)).x(), below_status.y());
    notice_->show();
    notice_->raise();
    notice_timer_->start(notice_milliseconds);
  });
}

std::optional<std::string> QtWindow::ask_path(const platform::FileDialogOptions& options,
                                              bool save) {
  return ui_.read([this, options, save]() -> std::optional<std::string> {
    QFileDialog dialog(&window_, q(options.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(q(options.type_label + " (" + options.type_pattern + ")"));
    std::string suffix = options.default_extension;
    if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
    if (!suffix.empty()) dialog.setDefaultSuffix(q(suffix));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QFile::encodeName(files.front()).toStdString();
  });
}

std::optional<std::string> QtWindow::ask_save_path(const platform::FileDialogOptions& options) {
  return ask_path(options, true);
}

std::optional<std::string> QtWindow::ask_open_path(const platform::FileDialogOptions& options) {
  return ask_path(options, false);
}

void QtWindow::open_edit_dialog(const platform::EditDialogContents& contents,
                                platform::EditSaveHandler on_save) {
  ui_.call([this, contents, on_save = std::move(on_save)] {
    auto* dialog = new EditDialog(&window_, contents, on_save);
    dialog->show();
  });
}

void QtWindow::open_overlay() {
  ui_.call([this] {
    delete overlay_.data();
    for (auto& o : output_overlays_) delete o.data();
    output_overlays_.clear();
    if (platform::services().input && platform::services().input->wayland_native()) {
      // A Wayland client cannot place a window: each output gets one of its own.
      for (QScreen* output : QGuiApplication::screens()) {
        auto* o = new Overlay(&window_, output);
        o->showFullScreen();
        output_overlays_.push_back(o);
      }
      overlay_ = output_overlays_.empty() ? nullptr : output_overlays_.front().data();
      return;
    }
    overlay_ = new Overlay(&window_);
    overlay_->show();
    overlay_->raise();
  });
}

int QtWindow::overlay_add_rect(int x, int y) {
  return ui_.read([this, x, y] {
    int id = overlay_ ? overlay_->add_rect(x, y) : -1;
    for (auto& o : output_overlays_)
      if (o && o != overlay_) o->add_rect(x, y);
    return id;
  });
}

void QtWindow::overlay_move_rect(int id, int x0, int y0, int x1, int y1) {
  ui_.call([=, this] {
    if (overlay_) overlay_->move_rect(id, x0, y0, x1, y1);
    for (auto& o : output_overlays_)
      if (o && o != overlay_) o->move_rect(id, x0, y0, x1, y1);
  });
}

void QtWindow::close_overlay() {
  ui_.call([this] {
    if (overlay_) overlay_->close();  // deletes itself
    for (auto& o : output_overlays_)
      if (o) o->close();
    output_overlays_.clear();
    overlay_ = nullptr;
  });
}

void QtWindow::show_pick_hint(const std::string& text, std::function<void()> on_cancel) {
  ui_.call([this, text, on_cancel = std::move(on_cancel)] {
    const QString line = QString::fromStdString(text);
    delete pick_hint_.data();
    if (overlay_ || !output_overlays_.empty()) {
      if (overlay_) overlay_->set_hint(line, on_cancel);
      for (auto& o : output_overlays_)
        if (o && o != overlay_) o->set_hint(line, on_cancel);
      return;
    }
    pick_hint_ = new PickHint(&window_, line, on_cancel);
    pick_hint_->show();
  });
}

void QtWindow::close_pick_hint() {
  ui_.call([this] {
    if (pick_hint_) pick_hint_->close();  // deletes itself
    pick_hint_ = nullptr;
  });
}

std::unique_ptr<platform::Listener> QtWindow::listen_on_overlay(platform::MouseHandlers handlers) {
  auto queued = platform::make_queued_listener(std::move(handlers));
  const bool open = ui_.read([this, feed = queued.feed] {
    for (auto& o : output_overlays_)
      if (o) o->on_pointer = [feed](const platform::PointerEvent& e) { feed->push(e); };
    return !output_overlays_.empty();
  });
  if (!open) throw platform::InputError("The pick overlay is not open.");
  return std::move(queued.listener);
}

}  // namespace app
