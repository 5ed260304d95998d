#include "app/main_window.h"

#include <QApplication>
#include <QWidget>

#include "platform/qt/qt_ui.h"

namespace app {

// Placeholder until the main window lands.
int run_main_window(QApplication& application, platform::QtUi& ui) {
  QWidget window;
  window.setWindowTitle("Tumblewick");
  window.resize(480, 830);
  window.show();
  ui.set_ready();
  return application.exec();
}

}  // namespace app
