// The native backend of wlroots compositors: a virtual pointer and keyboard
// for playback. No Wayland protocol lets a program see other programs'
// clicks, so there is no global listener.

#include <cstdlib>
#include <mutex>

#include "platform/backends.h"
#include "platform/wlroots/sway_hotkeys.h"
#include "platform/wlroots/wlroots_injector.h"

namespace platform {
namespace {

constexpr const char* no_listener_reason =
    "On Wayland no program can see the clicks and keys of other programs: recording other "
    "applications needs an X11 session. Add steps with Pick Location or Pick Area instead.";

class WlrootsBackend final : public InputBackend {
public:
  explicit WlrootsBackend(std::unique_ptr<wlroots::WlrootsInjector> injector)
      : injector_(std::move(injector)) {}
  ~WlrootsBackend() override { injector_->release_held_keys(); }

  std::string unavailable_reason() const override { return {}; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers) override {
    throw InputError(no_listener_reason);
  }
  std::unique_ptr<Listener> listen_keys(KeyHandlers) override {
    throw InputError(no_listener_reason);
  }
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
  Injector& injector() override { return *injector_; }
  std::string session_notice() const override {
    return "Wayland session: Tumblewick clicks native Wayland windows. Recording other "
           "applications needs an X11 session; add steps with Pick Location or Pick Area.";
  }
  bool wayland_native() const override { return true; }

private:
  std::unique_ptr<wlroots::WlrootsInjector> injector_;
};

}  // namespace

std::unique_ptr<InputBackend> make_wlroots_backend(std::string& why_not) {
  auto injector = wlroots::WlrootsInjector::connect(why_not);
  if (!injector) return nullptr;
  auto backend = std::make_unique<WlrootsBackend>(std::move(injector));
  static std::once_flag exit_hook;
  std::call_once(exit_hook, [] { std::atexit([] { release_injected_keys_now(); }); });
  install_key_release_on_signals();
  return backend;
}

}  // namespace platform
