#pragma once
// The window's second page, the classic clicker: an interval, a button, a
// kind of click, how long, where, and a big Start. It drives the same engine
// as `tumblewick click` (playback/clicker.h); the window's pages and the
// switch between them ("Script", "Clicker") are made here too.

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "platform/input.h"
#include "playback/clicker.h"

class QButtonGroup;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace app {

class SettingsStore;

class ClickerPage final : public QWidget {
  Q_OBJECT
public:
  explicit ClickerPage(QWidget* parent);
  ~ClickerPage() override;

  // The fields start as saved and each change is saved; a failed write is
  // told as a notice.
  void keep_in(SettingsStore& settings);

  // Start, or Stop while clicking (the button, the play hotkey on this page,
  // the tray's Start Clicking).
  void start_button_clicked();
  bool clicking() const { return clicking_; }

  // The plan the fields say now.
  playback::ClickerPlan plan() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build();
  std::int64_t interval_ms() const;
  void keep_interval_in_range();
  void show_choices();
  void save();
  void show_point();
  void pick_clicked();
  void show_live_line();
  void clicking_ended(const playback::PlaybackOutcome& outcome);

  SettingsStore* settings_ = nullptr;
  QSpinBox* hours_ = nullptr;
  QSpinBox* minutes_ = nullptr;
  QSpinBox* seconds_ = nullptr;
  QSpinBox* milliseconds_ = nullptr;
  QComboBox* button_ = nullptr;
  QComboBox* click_ = nullptr;
  QSpinBox* hold_ = nullptr;
  QComboBox* repeat_ = nullptr;
  QSpinBox* times_ = nullptr;
  QSpinBox* duration_ = nullptr;
  QComboBox* position_ = nullptr;
  QPushButton* pick_ = nullptr;
  QLabel* point_label_ = nullptr;
  QAbstractButton* random_ = nullptr;
  QSpinBox* random_ms_ = nullptr;
  QPushButton* start_ = nullptr;
  QLabel* live_line_ = nullptr;
  QTimer* live_timer_ = nullptr;
  QElapsedTimer started_;
  std::optional<platform::ScreenPoint> point_;
  std::optional<platform::ScreenRect> area_;
  bool clicking_ = false;
  playback::ClickerPlan running_plan_;
  quint64 pressed_at_ = 0;
  bool own_click_ = false;  // the release that just came was the clicker's own
};

// The window's two pages: `script_page` first, the Clicker page second, with
// the switch between them laid over the window's top-left corner so that the
// Script page keeps its place. Returns the widget that holds the pages.
QStackedWidget* make_window_pages(QWidget& window, QWidget* script_page);

// The play hotkey, on the hotkey thread: while the Clicker page is the page
// shown, it is the page's Start/Stop (true); otherwise, and while a script's
// playback is under way, false, and the hotkey is the Play toggle.
bool clicker_page_takes_hotkey();

}  // namespace app
