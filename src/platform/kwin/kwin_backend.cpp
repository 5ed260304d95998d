// The native backend of KWin (KDE Plasma): its fake input for playback, or,
// where KWin does not offer that to this program (an uninstalled build, a
// sandbox), the desktop portal's remote desktop. No Wayland protocol lets a
// program see other programs' clicks, so there is no global listener.

#include <cstdlib>
#include <mutex>

#include "platform/backends.h"
#include "platform/kwin/kglobalaccel_hotkeys.h"
#include "platform/kwin/kwin_fake_input.h"
#include "platform/portal/portal_injector.h"

namespace platform {
namespace {

constexpr const char* no_listener_reason =
    "On Wayland no program can see the clicks and keys of other programs: recording other "
    "applications needs an X11 session. Add steps with Pick Location or Pick Area instead.";

class KwinBackend final : public InputBackend {
public:
  explicit KwinBackend(std::unique_ptr<Injector> injector) : injector_(std::move(injector)) {}
  ~KwinBackend() override { injector_->release_held_keys(); }

  std::string unavailable_reason() const override { return {}; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers) override {
    throw InputError(no_listener_reason);
  }
  std::unique_ptr<Listener> listen_keys(KeyHandlers) override {
    throw InputError(no_listener_reason);
  }
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    return kwin::listen_kglobalaccel_hotkeys(std::move(table));
  }
  Injector& injector() override { return *injector_; }
  std::string session_notice() const override {
    return "KDE Plasma on Wayland: Tumblewick clicks native Wayland windows. Recording other "
           "applications needs an X11 session; add steps with Pick Location or Pick Area.";
  }
  bool wayland_native() const override { return true; }

private:
  std::unique_ptr<Injector> injector_;
};

}  // namespace

std::unique_ptr<InputBackend> make_kwin_backend(std::string& why_not) {
  std::unique_ptr<kwin::OutputLayout> layout;
  std::string fake_input_missing;
  std::unique_ptr<Injector> injector = kwin::FakeInputInjector::connect(fake_input_missing, layout);
  if (!injector) {
    if (!layout) return nullptr;  // not KWin
    std::string portal_missing;
    auto session = portal::RemoteDesktopSession::start({}, portal_missing);
    if (!session) {
      why_not = fake_input_missing + " " + portal_missing;
      return nullptr;
    }
    std::shared_ptr<kwin::OutputLayout> outputs = std::move(layout);
    injector = std::make_unique<portal::PortalInjector>(std::move(session),
                                                        [outputs] { return outputs->rects(); });
  }
  auto backend = std::make_unique<KwinBackend>(std::move(injector));
  static std::once_flag exit_hook;
  std::call_once(exit_hook, [] { std::atexit([] { release_injected_keys_now(); }); });
  install_key_release_on_signals();
  return backend;
}

}  // namespace platform
