#pragma once
// The key names at the right of the hotkey box's two hint rows, and the
// choosing of another key through them.
//
// A key label is reachable with Tab and named for assistive technology
// ("Record hotkey: F6"). A click on it, or Enter while it has the focus, turns
// it into "Press a key..." and the next combination pressed anywhere becomes
// that hotkey; Escape or a click elsewhere in the window cancels. A key that
// cannot be a hotkey, or is the other hotkey's, is refused with a status
// message and the old key stays.

#include <QLabel>
#include <functional>

#include "app/hotkeys.h"

namespace app {

class MainWindow;
struct MainWindowWidgets;
class SettingsStore;

class HotkeyLabel final : public QLabel {
  Q_OBJECT
public:
  // `role` names the hotkey for assistive technology: "Record hotkey".
  HotkeyLabel(const QString& role, const QString& key_text, QWidget* parent);
  void set_key_text(const QString& text);

  std::function<void(bool by_keyboard)> on_activated;  // a click, or Enter
  std::function<void()> on_cancel;                     // Escape, or Tab away

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QString role_;
};

class HotkeyChooser final : public QObject {
public:
  // Shows the keys in use in the window's labels and hints, and lets the
  // user change them there. Each change is set at once and saved in `store`.
  HotkeyChooser(MainWindow& window, SettingsStore& store);
  ~HotkeyChooser() override;

  // Starts choosing the record (for_play false) or play key.
  void begin(bool for_play, bool by_keyboard);
  void cancel();
  bool choosing() const { return choosing_ != Choosing::none; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class Choosing { none, record, play };
  void show_keys();
  void take(int capture, const platform::KeyCombination& pressed);
  HotkeyLabel* label(Choosing which) const;

  MainWindow& window_;
  MainWindowWidgets& widgets_;
  SettingsStore& store_;
  Choosing choosing_ = Choosing::none;
  int capture_ = 0;  // counts the choices, so that a late answer to an old one is dropped
};

}  // namespace app
