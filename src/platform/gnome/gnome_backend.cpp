// The native backend of GNOME: mutter's remote desktop service plays the
// clicks and holds the modifiers. GNOME lets no program see other programs'
// clicks, and this GNOME offers other programs no global hotkeys.

#include "platform/backends.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/wayland/session_backend.h"

namespace platform {
namespace {

constexpr const char* no_listener_reason =
    "On GNOME no program can see the clicks and keys of other programs: recording other "
    "applications needs an X11 session. Add steps with Pick Location or Pick Area instead.";

constexpr const char* no_hotkeys_reason =
    "Hotkeys are not available on this desktop: GNOME offers no global hotkeys to other "
    "programs. Use the Play and Stop buttons or the command line.";

class GnomeBackend final : public wayland::SessionBackend {
public:
  explicit GnomeBackend(std::unique_ptr<gnome::MutterInjector> injector)
      : SessionBackend(std::move(injector), no_listener_reason) {}

  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey>) override {
    throw InputError(no_hotkeys_reason);
  }
  std::string session_notice() const override {
    return "GNOME session: Tumblewick clicks native Wayland windows through GNOME's remote "
           "control. Recording other applications needs an X11 session; add steps with Pick "
           "Location or Pick Area.";
  }
};

}  // namespace

std::unique_ptr<InputBackend> make_gnome_backend(std::string& why_not) {
  auto injector = gnome::MutterInjector::connect(why_not);
  if (!injector) return nullptr;
  // No signal handler is needed for held keys: mutter lets go of them itself
  // when the process ends in any way, since its remote control session ends
  // with the process's connection to the session bus.
  return std::make_unique<GnomeBackend>(std::move(injector));
}

}  // namespace platform
