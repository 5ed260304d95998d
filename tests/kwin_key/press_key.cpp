// Presses and releases one key through KWin's fake input, as a keyboard
// would: press_key EVDEV_CODE. Exits 1, saying why, when KWin does not offer
// its fake input to this program.

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fake-input-client-protocol.h"

namespace {

// Connects to the compositor and lets the registry listener bind KWin's fake input into this
// pointer during the first round trip. It then introduces itself and sends the key's press and
// release, and a last round trip decides the exit code. The pointer stays null when the interface
// is not announced, which main checks before using it.
org_kde_kwin_fake_input* fake_input = nullptr;

const wl_registry_listener registry_listener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      // Binding version 4 of a global announced with a lower version is a protocol error, so an
      // older one counts as absent.
      if (std::string_view(interface) == org_kde_kwin_fake_input_interface.name && version >= 4)
        fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    },
    [](void*, wl_registry*, uint32_t) {}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: press_key EVDEV_CODE\n");
    return 2;
  }
  const auto code = static_cast<uint32_t>(std::atoi(argv[1]));
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "press_key: no Wayland compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, nullptr);
  wl_display_roundtrip(display);
  if (!fake_input) {
    std::fprintf(stderr, "press_key: KWin offers no fake input to this program\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fake_input, "press_key", "tests");
  org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
  org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
  // Requests wait in the client's buffer until flushed; the round trip sends them and waits for
  // the answer, so the disconnect below cannot lose the release.
  const bool done = wl_display_roundtrip(display) >= 0;
  org_kde_kwin_fake_input_destroy(fake_input);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return done ? 0 : 1;
}
