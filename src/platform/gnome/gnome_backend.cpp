// The native backend of GNOME: the desktop portal's remote desktop plays the
// clicks and holds the modifiers, with the user's consent given once; where
// no portal offers it, mutter's own remote desktop service. GNOME lets no
// program see other programs' clicks; Tumblewick's own GNOME Shell extension,
// where it answers, records them, binds the hotkeys, reads the pointer and
// places it exactly. Without it the hotkeys go through the portal's global
// shortcuts where this GNOME offers them (GNOME 43 does not).

#include "platform/backends.h"
#include "platform/gnome/mutter_injector.h"
#include "platform/gnome/portal_route.h"
#include "platform/gnome/shell_extension.h"
#include "platform/portal/global_shortcuts.h"
#include "platform/wayland/session_backend.h"

namespace platform {
namespace {

using gnome::PortalRouteInjector;

constexpr const char* no_listener_reason =
    "On GNOME no program can see the clicks and keys of other programs: recording other "
    "applications needs an X11 session. Add steps with Pick Location or Pick Area instead.";

constexpr const char* no_hotkeys_reason =
    "Hotkeys are not available on this desktop: GNOME offers no global hotkeys to other "
    "programs. Use the Play and Stop buttons or the command line.";

// A text that goes on with what the extension's state adds, if anything.
std::string with_note(std::string text, const std::string& note) {
  return note.empty() ? text : text + " " + note;
}

class GnomeBackend final : public wayland::SessionBackend {
public:
  GnomeBackend(std::unique_ptr<Injector> injector, PortalRouteInjector* portal,
               gnome::ShellExtensionState shell)
      : SessionBackend(placed_through(std::move(injector), shell), no_listener_reason),
        portal_(portal), shell_(std::move(shell)) {}

  std::unique_ptr<Listener> listen_mouse(MouseHandlers handlers) override {
    if (!shell_.usable) throw InputError(with_note(no_listener_reason, shell_.why_not));
    return gnome::listen_shell_presses(std::move(handlers), modifiers_);
  }
  // The modifiers, as the extension reads them at each press.
  std::unique_ptr<Listener> listen_keys(KeyHandlers handlers) override {
    if (!shell_.usable) throw InputError(with_note(no_listener_reason, shell_.why_not));
    return modifiers_->listen(std::move(handlers));
  }
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    if (shell_.usable) return gnome::listen_shell_hotkeys(std::move(table));
    if (!portal::offers_global_shortcuts())
      throw InputError(with_note(no_hotkeys_reason, shell_.why_not));
    return portal::listen_global_shortcuts(std::move(table));
  }
  // The extension sees every press while the application gets it as usual.
  RecordingReach recording_reach() const override {
    return shell_.usable ? RecordingReach::everything : RecordingReach::none;
  }
  std::string recording_hint() const override { return shell_.why_not; }
  std::string session_notice() const override {
    std::string notice =
        "GNOME session: Tumblewick clicks native Wayland windows through GNOME's remote control.";
    if (portal_)
      notice +=
          " At the first playback GNOME asks once whether it may control the pointer and "
          "keyboard.";
    if (shell_.usable) return notice;
    notice +=
        " Recording other applications needs an X11 session or Tumblewick's GNOME Shell "
        "extension; add steps with Pick Location or Pick Area.";
    return with_note(notice, shell_.why_not);
  }
  void keep_grant(KeptGrant grant) override {
    if (portal_) portal_->keep_grant(std::move(grant));
  }

private:
  // Where the extension answers, it places the pointer exactly on any layout.
  static std::unique_ptr<Injector> placed_through(std::unique_ptr<Injector> injector,
                                                  const gnome::ShellExtensionState& shell) {
    if (!shell.usable) return injector;
    return std::make_unique<gnome::ShellPlacingInjector>(std::move(injector));
  }

  PortalRouteInjector* portal_ = nullptr;  // the injector's, when it goes through the portal
  gnome::ShellExtensionState shell_;
  std::shared_ptr<wayland::ModifierHub> modifiers_ = std::make_shared<wayland::ModifierHub>();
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
  gnome::ShellExtensionState shell = gnome::probe_shell_extension();
  if (gnome::portal_offers_remote_desktop()) {
    auto portal = std::make_unique<gnome::PortalRouteInjector>();
    gnome::PortalRouteInjector* route = portal.get();
    return std::make_unique<GnomeBackend>(std::move(portal), route, std::move(shell));
  }
  return std::make_unique<GnomeBackend>(std::move(injector), nullptr, std::move(shell));
}

}  // namespace platform
