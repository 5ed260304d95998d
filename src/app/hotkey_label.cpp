/*
 * Lets the user replace the record or play key by pressing the new one. A label turns mouse and
 * key events into its two callbacks, which the chooser installs; begin() then arms a capture in
 * the hotkey listener, and the combination comes back through the UI call queue to take(), which
 * refuses it or applies and saves it. Both Escape and a finished choice end in cancel(), which
 * disarms the capture and puts the key names back. A running number ties each answer to the choice
 * that asked for it.
 */
#include "app/hotkey_label.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/main_window.h"
#include "app/palette.h"
#include "app/settings.h"
#include "platform/services.h"

namespace app {

namespace {
constexpr const char* waiting_text = QT_TRANSLATE_NOOP("app::HotkeyLabel", "Press a key...");

QString text_of(const platform::KeyCombination& combination) {
  return QString::fromStdString(platform::combination_text(combination));
}
}  // namespace

HotkeyLabel::HotkeyLabel(const QString& role, const QString& key_text, QWidget* parent)
    : QLabel(key_text, parent), role_(role) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(role_ + ": " + key_text);
  setAccessibleDescription(tr("Click or press Enter, then press the new key."));
}

void HotkeyLabel::set_key_text(const QString& text) {
  setText(text);
  setAccessibleName(role_ + ": " + text);
}

void HotkeyLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Acting on the release, and only inside the label, lets the user back out of a click by
  // dragging off before letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      on_activated) {
    on_activated(false);
  }
  QLabel::mouseReleaseEvent(event);
}

void HotkeyLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A held Enter repeats; only its first press counts. Returning without the base class leaves
      // the event accepted, so Enter and Escape do not go on to the parent widget.
      if (!event->isAutoRepeat() && on_activated) on_activated(true);
      return;
    case Qt::Key_Escape:
      if (on_cancel) on_cancel();
      return;
    default: QLabel::keyPressEvent(event);
  }
}

void HotkeyLabel::focusOutEvent(QFocusEvent* event) {
  // Moving on with Tab cancels; going to another application does not: that
  // is where the user may press the new key.
  if ((event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
      on_cancel)
    on_cancel();
  QLabel::focusOutEvent(event);
}

void HotkeyLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // A label draws no focus of its own; keyboard users need to see where it is.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(ACCENT_COLOR), 1, Qt::DotLine));
  // The half-pixel inset centres the one-pixel pen inside the label, so its edges are not cut off.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

HotkeyChooser::HotkeyChooser(MainWindow& window, SettingsStore& store)
    : window_(window), widgets_(window.widgets_), store_(store) {
  widgets_.record_key_label->on_activated = [this](bool by_keyboard) { begin(false, by_keyboard); };
  widgets_.play_key_label->on_activated = [this](bool by_keyboard) { begin(true, by_keyboard); };
  for (HotkeyLabel* l : {widgets_.record_key_label, widgets_.play_key_label})
    l->on_cancel = [this] { cancel(); };
  show_keys();
}

// The callbacks capture this chooser, and so does an armed capture; all must be cleared before it
// goes, or a later click or key press would call into a destroyed object.
HotkeyChooser::~HotkeyChooser() {
  if (choosing()) cancel_capture();
  for (HotkeyLabel* l : {widgets_.record_key_label, widgets_.play_key_label}) {
    l->on_activated = nullptr;
    l->on_cancel = nullptr;
  }
}

HotkeyLabel* HotkeyChooser::label(Choosing which) const {
  return which == Choosing::play ? widgets_.play_key_label : widgets_.record_key_label;
}

void HotkeyChooser::show_keys() {
  const HotkeyKeys keys = current_hotkeys();
  widgets_.record_hint_label->setText(
      MainWindow::tr("Push %1 to record:").arg(text_of(keys.record)));
  widgets_.play_hint_label->setText(
      MainWindow::tr("Push %1 to start/stop the clicker:").arg(text_of(keys.play)));
  widgets_.record_key_label->set_key_text(text_of(keys.record));
  widgets_.play_key_label->set_key_text(text_of(keys.play));
}

void HotkeyChooser::begin(bool for_play, bool by_keyboard) {
  const Choosing which = for_play ? Choosing::play : Choosing::record;
  // Activating the label already being chosen changes nothing; activating the other one cancels
  // the first choice and starts anew.
  if (choosing_ == which) return;
  if (const std::string why = hotkeys_cannot_be_chosen(); !why.empty()) {
    platform::window().set_status(why);
    return;
  }
  if (choosing()) cancel();
  choosing_ = which;
  // For example, a first choice of the record key gets 1; switching to the play key cancels it (2)
  // and starts choice 3. An answer still carrying 1 then fails the comparison in take().
  const int capture = ++capture_;
  show_keys();
  label(which)->set_key_text(HotkeyLabel::tr(waiting_text));
  // This focus change carries neither Tab reason, so the label losing the focus does not cancel
  // the new choice.
  label(which)->setFocus(Qt::OtherFocusReason);
  qApp->installEventFilter(this);
  std::vector<std::string> skipped;
  if (by_keyboard) skipped = {"Enter", "Keypad Enter"};
  capture_next_combination(
      [this, capture](const platform::KeyCombination& pressed) {
        platform::ui().call([this, capture, pressed] { take(capture, pressed); });
      },
      std::move(skipped));
}

void HotkeyChooser::cancel() {
  if (!choosing()) return;
  cancel_capture();
  choosing_ = Choosing::none;
  ++capture_;
  qApp->removeEventFilter(this);
  show_keys();
}

void HotkeyChooser::take(int capture, const platform::KeyCombination& pressed) {
  if (capture != capture_ || !choosing()) return;
  // Read before cancel(), which resets choosing_ to none.
  const bool for_play = choosing_ == Choosing::play;
  if (pressed == platform::KeyCombination("Escape")) return cancel();
  HotkeyKeys keys = current_hotkeys();
  const std::string refusal = hotkey_refusal(keys, for_play, pressed);
  cancel();  // the choice is over either way
  auto& window = platform::window();
  if (!refusal.empty()) {
    window.set_status(refusal);
    return;
  }
  (for_play ? keys.play : keys.record) = pressed;
  // In use before it is saved: if saving fails, the notice appears but the new key keeps working
  // for this run.
  set_hotkeys(keys);
  show_keys();
  const std::string text = platform::combination_text(pressed);
  window.set_status(
      (for_play ? MainWindow::tr("Play hotkey: %1") : MainWindow::tr("Record hotkey: %1"))
          .arg(QString::fromStdString(text))
          .toStdString());
  const std::string failure = for_play ? store_.set(&Settings::play_hotkey, pressed)
                                       : store_.set(&Settings::record_hotkey, pressed);
  if (!failure.empty()) window.show_notice(failure);
}

bool HotkeyChooser::eventFilter(QObject* watched, QEvent* event) {
  // A click anywhere else in the window cancels; the event goes on as usual.
  if (choosing() && event->type() == QEvent::MouseButtonPress) {
    auto* target = qobject_cast<QWidget*>(watched);
    // A press on the label being chosen is let through, and its release ends in begin(), which
    // ignores the repeat. Clicks in other windows do not cancel either.
    if (target && target != label(choosing_) && target->window() == window_.window()) cancel();
  }
  return false;
}

}  // namespace app
