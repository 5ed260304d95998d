// The native backend of wlroots compositors: a virtual pointer and keyboard
// for playback. No Wayland protocol lets a program see other programs'
// clicks, so there is no global listener.

#include <cstdlib>

#include "platform/backends.h"
#include "platform/wayland/session_backend.h"
#include "platform/wlroots/sway_hotkeys.h"
#include "platform/wlroots/wlroots_injector.h"

namespace platform {
namespace {

class WlrootsBackend final : public wayland::SessionBackend {
public:
  explicit WlrootsBackend(std::unique_ptr<wlroots::WlrootsInjector> injector)
      : SessionBackend(std::move(injector), wayland::no_listener_reason) {}

  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    // sway says which bound key was pressed; other wlroots compositors have
    // no such interface.
    if (const char* sway = std::getenv("SWAYSOCK"); sway && *sway)
      return wlroots::listen_sway_hotkeys(sway, std::move(table));
    throw InputError(
        "Hotkeys are not available on this desktop: it offers no way for a program "
        "to be told of key presses in other windows. Use the Play and Stop buttons "
        "or the command line.");
  }
  std::string session_notice() const override {
    return "Wayland session: Tumblewick clicks native Wayland windows. Recording other "
           "applications needs an X11 session; add steps with Pick Location or Pick Area.";
  }
};

}  // namespace

std::unique_ptr<InputBackend> make_wlroots_backend(std::string& why_not) {
  auto injector = wlroots::WlrootsInjector::connect(why_not);
  if (!injector) return nullptr;
  auto backend = std::make_unique<WlrootsBackend>(std::move(injector));
  wayland::release_keys_on_every_way_out();
  return backend;
}

}  // namespace platform
