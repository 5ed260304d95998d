#pragma once
// The tray icon, where the desktop has a tray: what is under way (idle,
// recording, playing), Record, Play, Start Clicking, Show and Quit, and whether closing the
// window leaves a playback running there.

#include <QIcon>
#include <QObject>
#include <QRect>
#include <functional>

#include "app/qt_window.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace app {

class MainWindow;
class SettingsStore;

// The words the icon's tooltip uses for what is under way.
QString tray_tooltip(QtWindow::Activity activity);
// The program's icon with a mark for what is under way: none when idle, a red
// dot while recording (with or without a playback), a play mark while
// playing. `base` may be empty; a drawn mark in the palette stands in.
QIcon tray_state_icon(const QIcon& base, QtWindow::Activity activity);

class TrayIcon final : public QObject {
  Q_OBJECT
public:
  // `quit` ends the program as closing the window does by default.
  TrayIcon(MainWindow& window, QtWindow& window_ops, SettingsStore& settings,
           std::function<void()> quit);
  ~TrayIcon() override;

  // Whether the window's close should leave the program running in the tray:
  // the user chose it, the icon is shown and a playback is under way.
  bool keeps_running_on_close() const;
  // The window was closed and the playback goes on here: says so once.
  void tell_kept_running();

  QSystemTrayIcon& icon() const { return *icon_; }
  QMenu* menu() const { return menu_; }

private:
  void show_activity();
  void record_clicked();
  // Start Clicking or Stop Clicking, as the Clicker page is.
  void show_clicker_action();
  void show_window();

  MainWindow& window_;
  QtWindow& window_ops_;
  SettingsStore& settings_;
  std::function<void()> quit_;
  QIcon base_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* record_action_ = nullptr;
  QAction* play_action_ = nullptr;
  QAction* clicker_action_ = nullptr;
  QAction* keep_action_ = nullptr;
  QRect icon_place_;
  bool told_ = false;
};

}  // namespace app
