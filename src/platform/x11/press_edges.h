#pragma once
// Tells the first press of a key from the presses that its auto-repeat makes.
//
// A held key repeats in one of two ways, depending on the server and on
// whether detectable auto-repeat is on: presses with no release between them,
// or release-press pairs that carry the same server timestamp.

#include <array>
#include <cstdint>

namespace platform::x11 {

struct PressEdges {
  std::array<bool, 256> down{};
  std::array<bool, 256> released{};
  std::array<std::uint32_t, 256> released_at{};

  // True when this press is a press edge, false for a repeat.
  bool press(unsigned keycode, std::uint32_t time) {
    keycode &= 0xff;
    const bool repeat = down[keycode] || (released[keycode] && released_at[keycode] == time);
    down[keycode] = true;
    released[keycode] = false;
    return !repeat;
  }

  void release(unsigned keycode, std::uint32_t time) {
    keycode &= 0xff;
    down[keycode] = false;
    released[keycode] = true;
    released_at[keycode] = time;
  }
};

}  // namespace platform::x11
