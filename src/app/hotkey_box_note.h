#pragma once
// On a desktop that offers no global hotkeys the hotkey box says so in place
// of the key rows, which would promise keys that do nothing.

#include <string>

namespace app {

class MainWindow;

// Hides every row of the hotkey box but its title and shows `why` there, in
// plain words. From the UI thread.
void show_hotkeys_unavailable(MainWindow& window, const std::string& why);

}  // namespace app
