// A user's keyboard and pointer through KWin's fake input, for the tests on
// KWin: kwin_input ACTION... with each ACTION one of
//   key CODE        press and release the key of that evdev code
//   down CODE       press the key of that evdev code and keep it down
//   up CODE         release it
//   stamp           print the monotonic clock (steady_clock, in seconds)
//   move X Y        put the pointer at (X, Y) of the desktop
//   press BUTTON    press the button of that evdev code (BTN_LEFT 272)
//   release BUTTON  release it
//   wheel AXIS N    turn the wheel N notches (15 units each) on AXIS, 0
//                   vertical and 1 horizontal; down and right when positive
//   stay            keep the device until KWin or a signal ends this
// done in order. Exits 1, saying why, when KWin does not offer its fake input
// to this program, 2 on a wrong action.

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fake_input = nullptr;

const wl_registry_listener registry_listener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      if (std::string_view(interface) == org_kde_kwin_fake_input_interface.name && version >= 4)
        fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    },
    [](void*, wl_registry*, uint32_t) {}};

int usage() {
  std::fprintf(stderr,
               "usage: kwin_input {key CODE | down CODE | up CODE | move X Y | press BUTTON |"
               " release BUTTON | wheel AXIS N | stamp | stay}...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "kwin_input: no Wayland compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, nullptr);
  wl_display_roundtrip(display);
  if (!fake_input) {
    std::fprintf(stderr, "kwin_input: KWin offers no fake input to this program\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fake_input, "kwin_input", "tests");
  for (int i = 1; i < argc; ++i) {
    const std::string_view action = argv[i];
    if (action == "stay") {
      // KWin's seat has a pointer only while a pointer device is connected:
      // one that stays keeps the windows' pointers between the other runs.
      while (wl_display_dispatch(display) >= 0) {
      }
      return 0;
    }
    if (action == "stamp") {
      std::printf("stamp %.6f\n",
                  std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                      .count());
      continue;
    }
    const int needs = action == "move" || action == "wheel" ? 2 : 1;
    if (i + needs >= argc) return usage();
    const int a = std::atoi(argv[i + 1]);
    if (action == "key") {
      org_kde_kwin_fake_input_keyboard_key(fake_input, a, WL_KEYBOARD_KEY_STATE_PRESSED);
      org_kde_kwin_fake_input_keyboard_key(fake_input, a, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (action == "down" || action == "up") {
      org_kde_kwin_fake_input_keyboard_key(
          fake_input, a,
          action == "down" ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (action == "move") {
      org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int(a),
                                                      wl_fixed_from_int(std::atoi(argv[i + 2])));
    } else if (action == "wheel") {
      org_kde_kwin_fake_input_axis(fake_input, static_cast<uint32_t>(a),
                                   wl_fixed_from_int(15 * std::atoi(argv[i + 2])));
    } else if (action == "press" || action == "release") {
      org_kde_kwin_fake_input_button(
          fake_input, a,
          action == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      return usage();
    }
    // Each action reaches KWin before the next, as a hand's would.
    if (wl_display_roundtrip(display) < 0) return 1;
    i += needs;
  }
  org_kde_kwin_fake_input_destroy(fake_input);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
