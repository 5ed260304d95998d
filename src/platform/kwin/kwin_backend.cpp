// The native backend of KWin (KDE Plasma): its fake input for playback, or,
// where KWin does not offer that to this program (an uninstalled build, a
// sandbox), the desktop portal's remote desktop. With its fake input, it
// records through the capture layer; no Wayland protocol lets a program see
// other programs' clicks otherwise.

#include "platform/backends.h"
#include "platform/kwin/fake_input_pass.h"
#include "platform/kwin/kglobalaccel_hotkeys.h"
#include "platform/kwin/kwin_fake_input.h"
#include "platform/portal/portal_injector.h"
#include "platform/wayland/session_backend.h"

namespace platform {
namespace {

class KwinBackend final : public wayland::SessionBackend {
public:
  KwinBackend(std::unique_ptr<Injector> injector, wayland::PassThroughFactory capture)
      : SessionBackend(std::move(injector), wayland::no_listener_reason, std::move(capture)) {}

  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    return kwin::listen_kglobalaccel_hotkeys(std::move(table));
  }
  std::string session_notice() const override {
    if (recording_reach() == RecordingReach::clicks)
      return "KDE Plasma on Wayland: Tumblewick records and clicks native Wayland windows; "
             "while it records, drags and long presses arrive as clicks.";
    return "KDE Plasma on Wayland: Tumblewick clicks native Wayland windows. Recording other "
           "applications needs an X11 session; add steps with Pick Location or Pick Area.";
  }
};

}  // namespace

std::unique_ptr<InputBackend> make_kwin_backend(std::string& why_not) {
  std::unique_ptr<kwin::OutputLayout> layout;
  std::string fake_input_missing;
  std::unique_ptr<Injector> injector = kwin::FakeInputInjector::connect(fake_input_missing, layout);
  // The capture passes clicks on through the fake input; the portal's remote
  // desktop cannot do it on the capture's connection.
  wayland::PassThroughFactory capture;
  if (injector && wayland::capture_offered(kwin::make_fake_input_pass()->interface_name()))
    capture = kwin::make_fake_input_pass;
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
  auto backend = std::make_unique<KwinBackend>(std::move(injector), std::move(capture));
  wayland::release_keys_on_every_way_out();
  return backend;
}

}  // namespace platform
