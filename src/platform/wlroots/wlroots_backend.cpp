// The native backend of wlroots compositors: a virtual pointer and keyboard
// for playback, and recording through the capture layer where the
// compositor offers the layer shell. No Wayland protocol lets a program see
// other programs' clicks otherwise.

#include <cstdlib>

#include "platform/backends.h"
#include "platform/wayland/session_backend.h"
#include "platform/wlroots/sway_hotkeys.h"
#include "platform/wlroots/virtual_pointer_pass.h"
#include "platform/wlroots/wlroots_injector.h"

namespace platform {
namespace {

class WlrootsBackend final : public wayland::SessionBackend {
public:
  WlrootsBackend(std::unique_ptr<wlroots::WlrootsInjector> injector,
                 wayland::PassThroughFactory capture)
      : SessionBackend(std::move(injector), wayland::no_listener_reason, std::move(capture)) {}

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
    if (recording_reach() == RecordingReach::clicks)
      return "Wayland session: Tumblewick records and clicks native Wayland windows; while "
             "it records, drags and long presses arrive as clicks.";
    return "Wayland session: Tumblewick clicks native Wayland windows. Recording other "
           "applications needs an X11 session; add steps with Pick Location or Pick Area.";
  }
};

}  // namespace

std::unique_ptr<InputBackend> make_wlroots_backend(std::string& why_not) {
  auto injector = wlroots::WlrootsInjector::connect(why_not);
  if (!injector) return nullptr;
  wayland::PassThroughFactory capture;
  if (wayland::capture_offered(wlroots::make_virtual_pointer_pass()->interface_name()))
    capture = wlroots::make_virtual_pointer_pass;
  auto backend = std::make_unique<WlrootsBackend>(std::move(injector), std::move(capture));
  wayland::release_keys_on_every_way_out();
  return backend;
}

}  // namespace platform
