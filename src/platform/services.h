#pragma once
// The services that logic code reaches: the UI thread, the window, global
// input, time and chance. The program installs the real ones at start-up;
// tests install fakes.

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace platform {

struct Services {
  Ui* ui = nullptr;
  WindowOps* window = nullptr;
  InputBackend* input = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
};

// The services in use. Set once before any worker starts.
Services& services();

inline Ui& ui() { return *services().ui; }
inline WindowOps& window() { return *services().window; }
inline InputBackend& input() { return *services().input; }
inline Clock& clock() { return *services().clock; }
inline Random& random() { return *services().random; }

// A reading of the clock in use, or of the real one where none is installed
// (a listener used on its own).
inline double now() {
  Clock* installed = services().clock;
  return (installed ? *installed : real_clock()).now();
}

}  // namespace platform
