#include "app/hotkeys.h"

#include "capture/recording.h"
#include "platform/services.h"
#include "playback/playback.h"

namespace app {

void hotkey_toggle_recording() { capture::record_button_clicked(false); }

void hotkey_toggle_playback() { playback::play_button_clicked(); }

std::function<void()> when_ui_ready(std::function<void()> action) {
  return [action = std::move(action)] {
    platform::Ui* ui = platform::services().ui;
    if (ui && ui->ready()) action();
  };
}

std::vector<platform::Hotkey> hotkey_table() {
  return {
      {platform::Key::f6, when_ui_ready(hotkey_toggle_recording)},
      {platform::Key::f9, when_ui_ready(hotkey_toggle_playback)},
  };
}

std::unique_ptr<platform::Listener> register_hotkeys(platform::InputBackend& input) {
  return input.listen_hotkeys(hotkey_table());
}

}  // namespace app
