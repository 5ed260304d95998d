/*
 * Each call works out the INI file's path from the environment and reads one boolean through its
 * own QSettings, so no state is kept here.
 */
#include "app/settings_file.h"

#include <QDir>
#include <QSettings>
#include <QString>

namespace app {
namespace {

QString settings_path() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value counts as unset; otherwise the path would depend on the working directory.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return base + "/tumblewick/tumblewick.conf";
}

}  // namespace

bool stop_on_mouse_move_setting() {
  QSettings settings(settings_path(), QSettings::IniFormat);
  // QVariant takes text other than empty, "0" or "false" as true, so "1" gives true.
  return settings.value("playback/stop_on_mouse_move", false).toBool();
}

}  // namespace app
