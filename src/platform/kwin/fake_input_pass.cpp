/*
 * Hands clicks, pointer moves and wheel turns to KWin through its fake input protocol. bind() must
 * have taken the global from the registry before start() can authenticate, and start() must have
 * succeeded before click(), move() or wheel() run, because these use the bound object without a
 * check. The requests are only queued on the connection; nothing here flushes it or waits for an
 * answer.
 */
#include "platform/kwin/fake_input_pass.h"

#include <wayland-client.h>

#include <algorithm>

#include "fake-input-client-protocol.h"

namespace platform::kwin {
namespace {

class FakeInputPass final : public wayland::PassThrough {
public:
  ~FakeInputPass() override {
    // The object belongs to the connection whose registry bind() was given, so this must run
    // before that connection is closed.
    if (fake_input_) org_kde_kwin_fake_input_destroy(fake_input_);
  }
  const char* interface_name() const override { return org_kde_kwin_fake_input_interface.name; }
  bool bind(wl_registry* registry, std::uint32_t name, std::string_view interface,
            std::uint32_t version) override {
    if (interface != org_kde_kwin_fake_input_interface.name || fake_input_) return false;
    // Version 3 brings pointer_motion_absolute.
    if (version < 3) return false;
    // Binding above the offered version is a protocol error: an offer of 3 binds 3, an offer of 6
    // binds 4.
    fake_input_ = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
        registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
    return true;
  }
  bool start(wl_display*, wl_seat*, std::string& why_not) override {
    if (!fake_input_) {
      why_not = "KWin does not offer Tumblewick its fake input (org_kde_kwin_fake_input).";
      return false;
    }
    org_kde_kwin_fake_input_authenticate(fake_input_, "Tumblewick", "Records clicks");
    return true;
  }
  void click(ScreenPoint at, const std::vector<ScreenRect>& layout, std::uint32_t code) override {
    move(at, layout);
    org_kde_kwin_fake_input_button(fake_input_, code, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(fake_input_, code, WL_POINTER_BUTTON_STATE_RELEASED);
  }
  void move(ScreenPoint at, const std::vector<ScreenRect>&) override {
    // The pixel's top-left corner: windows round positions to the nearest
    // whole pixel, so its centre would land on the next one.
    org_kde_kwin_fake_input_pointer_motion_absolute(fake_input_, wl_fixed_from_int(at.x),
                                                    wl_fixed_from_int(at.y));
  }
  void wheel(const wayland::WheelTurn& turn) override {
    org_kde_kwin_fake_input_axis(fake_input_, turn.axis, turn.value);
  }

private:
  org_kde_kwin_fake_input* fake_input_ = nullptr;
};

}  // namespace

std::unique_ptr<wayland::PassThrough> make_fake_input_pass() {
  return std::make_unique<FakeInputPass>();
}

}  // namespace platform::kwin
