#pragma once

class QApplication;
namespace platform { class QtUi; }

namespace app {

// Registers the hotkeys, builds the window, runs the event loop, and ends the
// process when the window closes.
int run_main_window(QApplication& application, platform::QtUi& ui);

}  // namespace app
