#pragma once
// The global hotkeys: the record toggle (F6 unless the user chose another key)
// and the play toggle (F9 likewise).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace app {

// The record toggle, keeping the last step (the key press made none).
void hotkey_toggle_recording();
// The play toggle.
void hotkey_toggle_playback();

// Wraps a hotkey action so that a press arriving before the window and its
// event loop are ready is dropped: it reaches no widget and sets no flag.
std::function<void()> when_ui_ready(std::function<void()> action);

struct HotkeyKeys {
  platform::KeyCombination record{"F6"};
  platform::KeyCombination play{"F9"};
};

// The keys in use. A change works at once: the next press of the new key
// fires, the old key no longer does. Any thread.
HotkeyKeys current_hotkeys();
void set_hotkeys(const HotkeyKeys& keys);

// A command-line run owns a key: while it is held (as often as it was held
// and not yet released), the record and play hotkeys do not act on it. Any
// thread.
void hold_hotkey(const platform::KeyCombination& key);
void release_hotkey(const platform::KeyCombination& key);

// The record and play keys in use, each guarded by when_ui_ready and passed
// over while held.
std::vector<platform::Hotkey> hotkey_table();

// Starts the hotkey listener; it lives until the process ends, and follows
// set_hotkeys. A backend that cannot observe every key press gets the keys in
// use now, for good, and hotkeys_can_be_chosen() turns false. Throws
// platform::InputError when no listener can start.
std::unique_ptr<platform::Listener> register_hotkeys(platform::InputBackend& input);

// Empty when a key can be chosen by pressing it; otherwise why not.
std::string hotkeys_cannot_be_chosen();

// Choosing a key: the next combination pressed anywhere goes to `take`, on the
// hotkey thread, instead of firing a hotkey. A bare press of a key in
// `skipped` is passed over: the Enter that started the choice may reach the
// listener after the window has seen it. A new capture replaces the old.
void capture_next_combination(std::function<void(const platform::KeyCombination&)> take,
                              std::vector<std::string> skipped = {});
void cancel_capture();

// Why `pressed` cannot become the record (for_play false) or play hotkey,
// as a short status message; empty when it can.
std::string hotkey_refusal(const HotkeyKeys& keys, bool for_play,
                           const platform::KeyCombination& pressed);

}  // namespace app
