#pragma once
// A button pressed by a playback (a hold, a drag, `click --hold`): let go on
// every way out, so that a failure or a stop never leaves it down.

#include "platform/input.h"

namespace playback {

class HeldButton {
public:
  HeldButton(platform::Injector& injector, platform::MouseButton button)
      : injector_(injector), button_(button) {
    injector_.button_down(button_);
  }
  ~HeldButton() {
    if (!held_) return;
    try {
      injector_.button_up(button_);
    } catch (...) {
      // Already leaving on a failure; release_held_keys at the end of the
      // playback tries once more.
    }
  }
  void release() {
    injector_.button_up(button_);
    held_ = false;
  }
  HeldButton(const HeldButton&) = delete;
  HeldButton& operator=(const HeldButton&) = delete;

private:
  platform::Injector& injector_;
  platform::MouseButton button_;
  bool held_ = true;
};

}  // namespace playback
