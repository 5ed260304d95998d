/*
 * Has held injected keys released at normal exit and on signals; repeated calls register one exit
 * hook.
 */
#include "platform/wayland/session_backend.h"

#include <cstdlib>
#include <mutex>

namespace platform::wayland {

void release_keys_on_every_way_out() {
  static std::once_flag exit_hook;
  std::call_once(exit_hook, [] { std::atexit([] { release_injected_keys_now(); }); });
  install_key_release_on_signals();
}

}  // namespace platform::wayland
