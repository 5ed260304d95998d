#pragma once
// Tells the first press of a key from the presses that its auto-repeat makes.
//
// A held key repeats in one of two ways, depending on the server and on
// whether detectable auto-repeat is on: presses with no release between them,
// or a release directly followed by a press of the same key with the same
// server timestamp.

#include <array>
#include <cstdint>

namespace platform::x11 {

class PressEdges {
public:
  // True when this press is a press edge, false for a repeat.
  bool press(unsigned keycode, std::uint32_t time) {
    keycode &= 0xff;
    const bool repeat = down_[keycode] || (last_was_release_ && last_keycode_ == keycode &&
                                           last_time_ == time);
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

}  // namespace platform::x11
