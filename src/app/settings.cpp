#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <vector>

#include "steps/number_text.h"

namespace app {

std::string setting_text(const platform::KeyCombination& value) {
  return platform::combination_text(value);
}

std::string setting_text(bool value) { return value ? "true" : "false"; }

std::string setting_text(const std::string& value) { return value; }

std::string read_setting(const std::string& text, platform::KeyCombination& value) {
  const auto parsed = platform::parse_combination(text);
  if (!parsed.combination) return parsed.error;
  if (auto problem = platform::hotkey_problem(*parsed.combination); !problem.empty())
    return problem;
  value = *parsed.combination;
  return {};
}

std::string read_setting(const std::string& text, bool& value) {
  const QString word = QString::fromStdString(text).trimmed().toLower();
  if (word == "true") {
    value = true;
  } else if (word == "false") {
    value = false;
  } else {
    return "it is neither true nor false";
  }
  return {};
}

std::string read_setting(const std::string& text, std::string& value) {
  value = text;
  return {};
}

std::string setting_text(PauseSetting value) { return steps::float_text(value.seconds); }

std::string read_setting(const std::string& text, PauseSetting& value) {
  const auto seconds = playback::parse_pause(QString::fromStdString(text).trimmed().toStdString());
  if (!seconds) return "it is not a number of seconds from 0 to 1";
  value.seconds = *seconds;
  return {};
}

std::string default_settings_path() {
  // A relative XDG_CONFIG_HOME is to be ignored, which QStandardPaths of Qt
  // 6.4 does not do.
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return (base + "/tumblewick/tumblewick.conf").toStdString();
}

namespace {

// The text of a value as QSettings read it; a value with a comma comes back
// as a list, and is shown as it stood in the file.
std::string value_text(const QVariant& value) {
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(",").toStdString();
  return value.toString().toStdString();
}

// The file's identity: a replacing write gives it a new inode.
struct FileIdentity {
  bool exists = false;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identity_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, info.st_ino};
}

// Why the file cannot be written, as far as a trial says.
std::string write_failure_reason(const std::string& path) {
  const QString name = QString::fromStdString(path);
  if (QFileInfo(name).isDir()) return "it is a folder";
  QSaveFile trial(name);
  if (!trial.open(QIODevice::WriteOnly)) return trial.errorString().toStdString();
  trial.cancelWriting();
  if (QFileInfo(name).exists() && !QFileInfo(name).isWritable()) return "the file is read-only";
  return "the file could not be written";
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  const QString name = QString::fromStdString(path_);
  std::vector<std::string> problems;
  const QFileInfo info(name);
  if (info.exists()) {
    QSettings file(name, QSettings::IniFormat);
    file.allKeys();  // parses every section, so that the status covers them all
    if (info.isDir()) {
      problems.push_back(path_ + " is a folder, not a settings file.");
    } else if (file.status() == QSettings::AccessError) {
      problems.push_back(path_ + " cannot be read.");
    } else if (file.status() == QSettings::FormatError) {
      problems.push_back("Parts of " + path_ + " are not settings and were skipped.");
    }
    for_each_setting(values_, [&](const char* group, const char* key, auto& field) {
      const QString where = QString(group) + "/" + key;
      if (!file.contains(where)) return;
      const std::string text = value_text(file.value(where));
      if (auto why = read_setting(text, field); !why.empty())
        problems.push_back(std::string(key) + "=" + text + " in [" + group +
                           "] is not used: " + why);
    });
  }
  if (values_.record_hotkey == values_.play_hotkey) {
    problems.push_back("The record and play hotkeys are both " +
                       platform::combination_text(values_.record_hotkey) + "; F6 and F9 are used.");
    values_.record_hotkey = Settings{}.record_hotkey;
    values_.play_hotkey = Settings{}.play_hotkey;
  }
  if (!problems.empty()) {
    problem_ = "Settings: ";
    for (std::size_t i = 0; i < problems.size(); ++i) problem_ += (i ? "\n" : "") + problems[i];
    problem_ +=
        "\nThe defaults are used instead; the file is left as it is until you change a setting.";
  }
}

std::string SettingsStore::write(const char* group, const char* key, const std::string& text) {
  const FileIdentity before = identity_of(path_);
  QSettings::Status status;
  {
    // A fresh object for each write: a QSettings keeps its first error for
    // good. Its sync() writes through QSaveFile, a new file renamed over the
    // old one, and keeps the keys it does not know.
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    file.setValue(QString(group) + "/" + key, QString::fromStdString(text));
    file.sync();
    status = file.status();
  }
  // A file that could not be parsed sets FormatError first, and that hides
  // the write's own outcome; the rename that a write ends with does not lie.
  const FileIdentity after = identity_of(path_);
  const bool written = status != QSettings::AccessError && after.exists && !(after == before);
  if (!written) return "Could not save " + path_ + ": " + write_failure_reason(path_);
  // QSaveFile flushes the new file but not the rename, which lives in the
  // folder: until the folder is on the disk too, a power cut could bring the
  // old file back. Some file systems cannot flush a folder (EINVAL).
  const std::string folder = QFileInfo(QString::fromStdString(path_)).absolutePath().toStdString();
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int synced = folder_fd < 0 ? -1 : ::fsync(folder_fd);
  const int error = synced == 0 ? 0 : errno;
  if (folder_fd >= 0) ::close(folder_fd);
  if (synced != 0 && error != EINVAL)
    return "Could not save " + path_ + ": cannot make the change lasting: " + std::strerror(error);
  return {};
}

}  // namespace app
