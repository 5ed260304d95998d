// The native backend of GNOME: the desktop portal's remote desktop plays the
// clicks and holds the modifiers, with the user's consent given once; where
// no portal offers it, mutter's own remote desktop service. GNOME lets no
// program see other programs' clicks; the hotkeys go through the portal's
// global shortcuts where this GNOME offers them (GNOME 43 does not).

#include "platform/backends.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/gnome/portal_route.h"
#include "platform/portal/global_shortcuts.h"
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
  explicit GnomeBackend(std::unique_ptr<gnome::PortalRouteInjector> injector)
      : SessionBackend(std::move(injector), no_listener_reason), through_portal_(true) {}

  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    if (!portal::offers_global_shortcuts()) throw InputError(no_hotkeys_reason);
    return portal::listen_global_shortcuts(std::move(table));
  }
  std::string session_notice() const override {
    return std::string(
               "GNOME session: Tumblewick clicks native Wayland windows through GNOME's remote "
               "control.") +
           (through_portal_ ? " At the first playback GNOME asks once whether it may control "
                              "the pointer and keyboard."
                            : "") +
           " Recording other applications needs an X11 session; add steps with Pick Location "
           "or Pick Area.";
  }
  void keep_grant(KeptGrant grant) override {
    if (through_portal_)
      static_cast<gnome::PortalRouteInjector&>(injector()).keep_grant(std::move(grant));
  }

private:
  bool through_portal_ = false;
};

}  // namespace

std::unique_ptr<InputBackend> make_gnome_backend(std::string& why_not) {
  auto injector = gnome::MutterInjector::connect(why_not);
  if (!injector) return nullptr;
  // No signal handler is needed for held keys: mutter lets go of them itself
  // when the process ends in any way, since its remote control session ends
  // with the process's connection to the session bus (through the portal,
  // which closes the sessions of a client that has gone, as well).
  // The portal is GNOME's own way to ask the user; mutter's service, which
  // asks no one, serves where no portal runs.
  if (gnome::portal_offers_remote_desktop())
    return std::make_unique<GnomeBackend>(std::make_unique<gnome::PortalRouteInjector>());
  return std::make_unique<GnomeBackend>(std::move(injector));
}

}  // namespace platform
