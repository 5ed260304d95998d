#pragma once
// The tests' way to the main window's widgets, which the program keeps to the
// window and its adapter.

#include "app/main_window.h"

namespace app {

struct MainWindowAccess {
  static MainWindowWidgets& widgets(MainWindow& window) { return window.widgets_; }
};

}  // namespace app

inline app::MainWindowWidgets& widgets(app::MainWindow& window) {
  return app::MainWindowAccess::widgets(window);
}
