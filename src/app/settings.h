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

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/input.h"
#include "platform/key_combination.h"
#include "playback/click_performer.h"

namespace app {

// The pause after each injected operation, seconds from 0 to 1.
struct PauseSetting {
  double seconds = playback::DEFAULT_PAUSE;
  friend bool operator==(PauseSetting, PauseSetting) = default;
};

// The playback speed, from 0.1 to 10.
struct SpeedSetting {
  double factor = playback::DEFAULT_SPEED;
  friend bool operator==(SpeedSetting, SpeedSetting) = default;
};

// A whole number of the Clicker page, from Least to Most.
template <std::int64_t Least, std::int64_t Most>
struct WholeSetting {
  std::int64_t value = Least;
  static constexpr std::int64_t least = Least;
  static constexpr std::int64_t most = Most;
  friend bool operator==(WholeSetting, WholeSetting) = default;
};
// Milliseconds from 1 to a day: the interval, the hold, the random part.
using MillisecondsSetting = WholeSetting<1, 86'400'000>;
// A number of clicks, and a duration in seconds (up to a day).
using TimesSetting = WholeSetting<1, 1'000'000'000>;
using SecondsSetting = WholeSetting<1, 86'400>;

// One of a few words, kept as its place in the list.
template <const char* const* Words, std::size_t Count>
struct WordSetting {
  std::size_t index = 0;
  static constexpr const char* const* words = Words;
  static constexpr std::size_t count = Count;
  friend bool operator==(WordSetting, WordSetting) = default;
};
inline constexpr const char* CLICKER_BUTTONS[] = {"left", "right", "middle", "back", "forward"};
inline constexpr const char* CLICKER_CLICKS[] = {"single", "double", "hold"};
inline constexpr const char* CLICKER_REPEATS[] = {"until_stopped", "times", "duration"};
inline constexpr const char* CLICKER_POSITIONS[] = {"pointer", "point", "area"};
using ClickerButtonSetting = WordSetting<CLICKER_BUTTONS, 5>;
using ClickerClickSetting = WordSetting<CLICKER_CLICKS, 3>;
using ClickerRepeatSetting = WordSetting<CLICKER_REPEATS, 3>;
using ClickerPositionSetting = WordSetting<CLICKER_POSITIONS, 3>;

// A picked point ("X,Y") or area ("X0,Y0,X1,Y1", both corners included);
// nothing until one was picked.
struct PointSetting {
  std::optional<platform::ScreenPoint> point;
  friend bool operator==(const PointSetting&, const PointSetting&) = default;
};
struct AreaSetting {
  std::optional<platform::ScreenRect> area;
  friend bool operator==(const AreaSetting&, const AreaSetting&) = default;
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
  SpeedSetting speed;

  // The Clicker page, as the user left it.
  MillisecondsSetting clicker_interval_ms{100};
  ClickerButtonSetting clicker_button;
  ClickerClickSetting clicker_click;
  MillisecondsSetting clicker_hold_ms{100};
  ClickerRepeatSetting clicker_repeat;
  TimesSetting clicker_times{10};
  SecondsSetting clicker_duration_s{10};
  ClickerPositionSetting clicker_position;
  PointSetting clicker_point;
  AreaSetting clicker_area;
  bool clicker_random = false;
  MillisecondsSetting clicker_random_ms{20};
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
  visit("playback", "speed", settings.speed);
  visit("clicker", "interval_ms", settings.clicker_interval_ms);
  visit("clicker", "button", settings.clicker_button);
  visit("clicker", "click", settings.clicker_click);
  visit("clicker", "hold_ms", settings.clicker_hold_ms);
  visit("clicker", "repeat", settings.clicker_repeat);
  visit("clicker", "times", settings.clicker_times);
  visit("clicker", "duration_s", settings.clicker_duration_s);
  visit("clicker", "position", settings.clicker_position);
  visit("clicker", "point", settings.clicker_point);
  visit("clicker", "area", settings.clicker_area);
  visit("clicker", "random", settings.clicker_random);
  visit("clicker", "random_ms", settings.clicker_random_ms);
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
std::string setting_text(SpeedSetting value);
std::string setting_text(const PointSetting& value);
std::string setting_text(const AreaSetting& value);
std::string read_setting(const std::string& text, platform::KeyCombination& value);
std::string read_setting(const std::string& text, bool& value);
std::string read_setting(const std::string& text, std::string& value);
std::string read_setting(const std::string& text, PauseSetting& value);
std::string read_setting(const std::string& text, RecentScripts& value);
std::string read_setting(const std::string& text, SpeedSetting& value);
std::string read_setting(const std::string& text, PointSetting& value);
std::string read_setting(const std::string& text, AreaSetting& value);

// The shared halves of the templates' readers.
std::string whole_setting_text(std::int64_t value);
std::string read_whole_setting(const std::string& text, std::int64_t least, std::int64_t most,
                               std::int64_t& value);
std::string read_word_setting(const std::string& text, const char* const* words, std::size_t count,
                              std::size_t& index);

template <std::int64_t L, std::int64_t M>
std::string setting_text(WholeSetting<L, M> value) {
  return whole_setting_text(value.value);
}
template <std::int64_t L, std::int64_t M>
std::string read_setting(const std::string& text, WholeSetting<L, M>& value) {
  return read_whole_setting(text, L, M, value.value);
}
template <const char* const* W, std::size_t N>
std::string setting_text(WordSetting<W, N> value) {
  return W[value.index];
}
template <const char* const* W, std::size_t N>
std::string read_setting(const std::string& text, WordSetting<W, N>& value) {
  return read_word_setting(text, W, N, value.index);
}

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
