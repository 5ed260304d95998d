#include "app/display_choice.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

namespace app {
namespace {

bool is_set(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

// Looked for as files: the toolkit that could say which plugins it has does
// not exist yet, and starting it on a missing one is what aborts. Qt has
// shipped the plugin as libqwayland-generic and libqwayland-egl (up to 6.10)
// and as libqwayland alone (6.11 on).
bool wayland_plugin_in(const QStringList& plugin_folders) {
  for (const QString& folder : plugin_folders) {
    if (!QDir(folder + "/platforms").entryList({"libqwayland*.so*"}, QDir::Files).isEmpty())
      return true;
  }
  return false;
}

DisplayChoice choose_display(const DisplayFacts& facts) {
  if (facts.platform_forced) return {};
  if (facts.x_display && !facts.wayland_native) return {"xcb", {}, {}};
  if (facts.wayland_native || facts.wayland_display) {
    // The native backends' overlay covers the outputs in their logical
    // coordinates, which only a Wayland window shares.
    if (facts.wayland_plugin) return {"wayland", {}, {}};
    if (facts.x_display)
      // Chosen before the application, and so its translation, exists: the
      // window translates the notice when it shows it.
      return {"xcb",
              QT_TRANSLATE_NOOP("DisplayChoice",
                                "Qt's Wayland plugin is not installed (the package qt6-wayland), "
                                "so the window runs through Xwayland: playback still reaches "
                                "every window, but a picked point or area can land off where a "
                                "monitor is scaled."),
              {}};
    return {{},
            {},
            "tumblewick: Qt's Wayland plugin is not installed and there is no X display to "
            "fall back on: install qt6-wayland, or use a command such as `tumblewick play`"};
  }
  return {{},
          {},
          "tumblewick: no display to open the window on: set DISPLAY or WAYLAND_DISPLAY, or "
          "use a command such as `tumblewick play`"};
}

DisplayFacts display_facts(bool wayland_native) {
  QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts);
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  return {is_set("QT_QPA_PLATFORM"), wayland_native, wayland_plugin_in(folders), is_set("DISPLAY"),
          is_set("WAYLAND_DISPLAY")};
}

}  // namespace app
