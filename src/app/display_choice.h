#pragma once
// Which of the toolkit's display platforms the window opens on, decided
// before the toolkit starts: Qt ends the process with an abort when the
// platform it was given cannot be opened.

#include <QStringList>
#include <string>

namespace app {

// What the session offers, read from the environment and the Qt install.
struct DisplayFacts {
  bool platform_forced = false;  // QT_QPA_PLATFORM is set: the user's choice stands
  bool wayland_native = false;   // the input backend speaks to the Wayland compositor
  bool wayland_plugin = false;   // Qt's Wayland platform plugin is installed
  bool x_display = false;        // DISPLAY names an X server
  bool wayland_display = false;  // WAYLAND_DISPLAY names a compositor
};

struct DisplayChoice {
  std::string platform;  // for QT_QPA_PLATFORM; empty leaves the toolkit's own choice
  std::string notice;    // what the platform chosen leaves out, for the window's notice
  std::string error;     // set when there is nothing to open the window on
};

DisplayChoice choose_display(const DisplayFacts& facts);

// Whether Qt's Wayland platform plugin is in one of these plugin folders.
bool wayland_plugin_in(const QStringList& plugin_folders);

// The session as this process finds it.
DisplayFacts display_facts(bool wayland_native);

}  // namespace app
