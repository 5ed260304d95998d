#include "app/hotkeys.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <mutex>

#include "app/clicker_page.h"
#include "capture/recording.h"
#include "platform/services.h"
#include "playback/playback.h"

namespace app {

void hotkey_toggle_recording() { capture::record_button_clicked(false); }

void hotkey_toggle_playback() {
  // On the Clicker page the hotkey starts and stops the clicker.
  if (clicker_page_takes_hotkey()) return;
  playback::play_button_clicked();
}

std::function<void()> when_ui_ready(std::function<void()> action) {
  return [action = std::move(action)] {
    // Checked at each press, not when the action is wrapped, so a table made before the window
    // exists starts working once it is ready.
    platform::Ui* ui = platform::services().ui;
    if (ui && ui->ready()) action();
  };
}

namespace {

// What the hotkey thread reads at each press, and the UI thread changes.
struct HotkeyState {
  std::mutex mutex;
  HotkeyKeys keys;
  std::function<void(const platform::KeyCombination&)> capture;
  std::vector<std::string> skipped;
  std::string cannot_choose;                   // why a key cannot be chosen by pressing it
  std::vector<platform::KeyCombination> held;  // once per hold
};

HotkeyState& state() {
  static HotkeyState instance;
  return instance;
}

platform::Listen on_combination(const platform::KeyCombination& pressed) {
  std::function<void(const platform::KeyCombination&)> take;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.capture) {
      // The capture stays armed after a skipped key. With "Enter" skipped, a bare Enter is passed
      // over, while Enter with a modifier is taken as the choice.
      if (pressed.modifiers == 0 &&
          std::find(s.skipped.begin(), s.skipped.end(), pressed.key) != s.skipped.end())
        return platform::Listen::go_on;
      take = std::move(s.capture);
      // Cleared under the lock, so one capture receives one press; a moved-from std::function is
      // not guaranteed to be empty.
      s.capture = nullptr;
    }
  }
  // Run outside the lock: both may wait for the UI thread.
  if (take) {
    take(pressed);
    return platform::Listen::go_on;
  }
  const auto table = hotkey_table();
  for (const platform::Hotkey* hotkey : platform::hotkeys_fired(table, pressed)) hotkey->action();
  return platform::Listen::go_on;
}

}  // namespace

HotkeyKeys current_hotkeys() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.keys;
}

void set_hotkeys(const HotkeyKeys& keys) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.keys = keys;
}

void hold_hotkey(const platform::KeyCombination& key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.held.push_back(key);
}

void release_hotkey(const platform::KeyCombination& key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Removes a single entry: a key held twice stays held until its second release. Releasing a key
  // that is not held does nothing.
  if (auto it = std::find(s.held.begin(), s.held.end(), key); it != s.held.end()) s.held.erase(it);
}

namespace {

// Looked at when the key is pressed, so that a table made before the hold
// (a backend that took the keys for good) follows it too.
std::function<void()> unless_held(platform::KeyCombination key, std::function<void()> action) {
  return [key = std::move(key), action = std::move(action)] {
    {
      // The inner block ends the lock before the action runs, since the action may wait for the UI
      // thread, which takes this same mutex.
      auto& s = state();
      std::lock_guard lock(s.mutex);
      if (std::find(s.held.begin(), s.held.end(), key) != s.held.end()) return;
    }
    action();
  };
}

}  // namespace

std::vector<platform::Hotkey> hotkey_table() {
  const HotkeyKeys keys = current_hotkeys();
  return {
      {keys.record, unless_held(keys.record, when_ui_ready(hotkey_toggle_recording))},
      {keys.play, unless_held(keys.play, when_ui_ready(hotkey_toggle_playback))},
  };
}

std::unique_ptr<platform::Listener> register_hotkeys(platform::InputBackend& input) {
  try {
    auto listener = input.listen_combinations(on_combination);
    // Locked only after the listener has started: hotkey_table() below takes the same mutex, which
    // is not recursive. If the fallback throws as well, the error goes to the caller and
    // cannot_choose keeps its value.
    std::lock_guard lock(state().mutex);
    state().cannot_choose.clear();
    return listener;
  } catch (const platform::InputError& e) {
    auto listener = input.listen_hotkeys(hotkey_table());
    std::lock_guard lock(state().mutex);
    state().cannot_choose = e.what();
    return listener;
  }
}

std::string hotkeys_cannot_be_chosen() {
  std::lock_guard lock(state().mutex);
  return state().cannot_choose;
}

void capture_next_combination(std::function<void(const platform::KeyCombination&)> take,
                              std::vector<std::string> skipped) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.capture = std::move(take);
  s.skipped = std::move(skipped);
}

void cancel_capture() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // A press that on_combination has already taken out is not called back; its receiver must
  // recognise it as late.
  s.capture = nullptr;
}

std::string hotkey_refusal(const HotkeyKeys& keys, bool for_play,
                           const platform::KeyCombination& pressed) {
  if (auto problem = platform::hotkey_problem(pressed); !problem.empty()) return problem;
  // Only the other hotkey is compared. With F6 to record and F9 to play, choosing F6 for play is
  // refused here, while choosing F9 again is not.
  const platform::KeyCombination& other = for_play ? keys.record : keys.play;
  if (pressed == other)
    return (for_play ? QCoreApplication::translate("app::HotkeyChooser",
                                                   "%1 is already the record hotkey.")
                     : QCoreApplication::translate("app::HotkeyChooser",
                                                   "%1 is already the play hotkey."))
        .arg(QString::fromStdString(platform::combination_text(pressed)))
        .toStdString();
  return {};
}

}  // namespace app
