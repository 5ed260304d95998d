#pragma once
// The settings kept between runs, in an INI file:
// $XDG_CONFIG_HOME/tumblewick/tumblewick.conf (~/.config/... when it is unset
// or not an absolute path).
//
// The file is read once at start-up, like a script file: only a regular file
// of at most 1 MB, opened without blocking. It is written when a setting
// changes, the same crash-safe way as the script files: a new file beside it
// is renamed over it, so a failed write leaves the old one. A write changes
// the one key's line and keeps the rest (comments, keys the program does not
// know, their order). Nothing is written until a setting changes, and what
// could not be read (a folder, a pipe, a device) is never replaced.

#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/key_combination.h"
#include "playback/click_performer.h"

namespace app {

// The pause after each injected operation, seconds from 0 to 1.
struct PauseSetting {
  double seconds = playback::DEFAULT_PAUSE;
  friend bool operator==(PauseSetting, PauseSetting) = default;
};

// The scripts last loaded or saved, newest first, by canonical path. The file
// keeps them in one value, a line each; a path that holds a line break
// cannot be kept there and is left out.
struct RecentScripts {
  std::vector<std::string> paths;
  friend bool operator==(const RecentScripts&, const RecentScripts&) = default;
};
inline constexpr std::size_t MAX_RECENT_SCRIPTS = 10;

struct Settings {
  platform::KeyCombination record_hotkey{"F6"};
  platform::KeyCombination play_hotkey{"F9"};
  // A playback stops when the user moves the mouse by hand.
  bool stop_on_mouse_move = false;
  PauseSetting pause;
  // The desktop portal's token for its grant of remote control, so that the
  // desktop does not ask again at the next run; empty until it gave one.
  std::string remote_desktop_token;
  RecentScripts recent_scripts;
  // Closing the window while a playback runs leaves it running under the
  // tray icon, where the desktop has a tray; otherwise closing quits.
  bool keep_playing_in_tray = false;
  // A recording also records the keys typed meanwhile ("Record Keys").
  bool record_keys = false;
};

// Every setting: its group and key in the file, and its member. A new setting
// is a member above and a line here; its type needs a setting_text and a
// read_setting (bool, KeyCombination and std::string have them).
template <class Fields, class Visit>
void for_each_setting(Fields& settings, Visit&& visit) {
  visit("hotkeys", "record", settings.record_hotkey);
  visit("hotkeys", "play", settings.play_hotkey);
  visit("playback", "stop_on_mouse_move", settings.stop_on_mouse_move);
  visit("playback", "pause", settings.pause);
  visit("portal", "remote_desktop_token", settings.remote_desktop_token);
  visit("recent", "scripts", settings.recent_scripts);
  visit("recording", "keys", settings.record_keys);
  visit("window", "keep_playing_in_tray", settings.keep_playing_in_tray);
}

// The text of a value in the file, and the value of a text; an empty result
// says why the text is not a value.
std::string setting_text(const platform::KeyCombination& value);
std::string setting_text(bool value);
std::string setting_text(const std::string& value);
std::string setting_text(PauseSetting value);
std::string setting_text(const RecentScripts& value);
std::string read_setting(const std::string& text, platform::KeyCombination& value);
std::string read_setting(const std::string& text, bool& value);
std::string read_setting(const std::string& text, std::string& value);
std::string read_setting(const std::string& text, PauseSetting& value);
std::string read_setting(const std::string& text, RecentScripts& value);

std::string default_settings_path();

class SettingsStore {
public:
  // Reads the file. What it cannot use keeps its default and is named in
  // problem().
  explicit SettingsStore(std::string path = default_settings_path());

  const Settings& values() const { return values_; }
  const std::string& path() const { return path_; }
  // One notice that names everything in the file that could not be used;
  // empty when there was nothing of the kind.
  const std::string& problem() const { return problem_; }

  // Changes one setting and writes it to the file. Returns the notice of a
  // failed write ("Could not save PATH: why"), empty when it was written. The
  // new value is kept either way. Safe from any thread: one change at a time.
  template <class T>
  std::string set(T Settings::*member, const T& value) {
    std::lock_guard lock(mutex_);
    values_.*member = value;
    std::string failure;
    for_each_setting(values_, [&](const char* group, const char* key, auto& field) {
      if constexpr (std::is_same_v<std::decay_t<decltype(field)>, T>) {
        if (&field == &(values_.*member)) failure = write(group, key, setting_text(field));
      }
    });
    return failure;
  }

private:
  std::string write(const char* group, const char* key, const std::string& text);

  std::mutex mutex_;
  std::string path_;
  Settings values_;
  std::string problem_;
};

}  // namespace app
