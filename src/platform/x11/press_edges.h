#pragma once
// Tells the first press of a key from the presses that its auto-repeat makes.
//
// A held key repeats in one of two ways, depending on the server and on
// whether detectable auto-repeat is on: presses with no release between them,
// or a release directly followed by a press of the same key with the same
// server timestamp.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/key_combination.h"
#include "platform/x11/x11_keys.h"

namespace platform::x11 {

class PressEdges {
public:
  // True when this press is a press edge, false for a repeat.
  bool press(unsigned keycode, std::uint32_t time) {
    keycode &= 0xff;
    const bool repeat = down_[keycode] ||
                        (last_was_release_ && last_keycode_ == keycode && last_time_ == time);
    down_[keycode] = true;
    remember(false, keycode, time);
    return !repeat;
  }

  void release(unsigned keycode, std::uint32_t time) {
    keycode &= 0xff;
    down_[keycode] = false;
    remember(true, keycode, time);
  }

private:
  void remember(bool release, unsigned keycode, std::uint32_t time) {
    last_was_release_ = release;
    last_keycode_ = keycode;
    last_time_ = time;
  }

  std::array<bool, 256> down_{};
  bool last_was_release_ = false;
  unsigned last_keycode_ = 0;
  std::uint32_t last_time_ = 0;
};

// Press edges of keys as combinations: the key with the modifiers held at
// the time. Modifiers already down when the listener started count, from
// the key table's snapshot.
class CombinationPresses {
public:
  // The combination of a press edge of a key that is not a modifier; nothing
  // for a repeat, a modifier, Caps Lock or Num Lock.
  std::optional<KeyCombination> press(const KeyTable& keys, unsigned keycode, std::uint32_t time) {
    seed(keys);
    keycode &= 0xff;
    const bool edge = edges_.press(keycode, time);
    down_[keycode] = true;
    const HotkeyKey& key = keys.hotkeys[keycode];
    if (!edge || key.modifier || key.ignored) return std::nullopt;
    unsigned held = 0;
    for (unsigned code = 0; code < 256; ++code)
      if (down_[code]) held |= keys.hotkeys[code].modifier;
    return KeyCombination(key.name, held);
  }

  void release(const KeyTable& keys, unsigned keycode, std::uint32_t time) {
    seed(keys);
    keycode &= 0xff;
    edges_.release(keycode, time);
    down_[keycode] = false;
  }

private:
  void seed(const KeyTable& keys) {
    if (seeded_) return;
    seeded_ = true;
    for (unsigned code = 0; code < 256; ++code)
      down_[code] = keys.down_at_start[code] && keys.hotkeys[code].modifier;
  }

  PressEdges edges_;
  std::array<bool, 256> down_{};
  bool seeded_ = false;
};

}  // namespace platform::x11
