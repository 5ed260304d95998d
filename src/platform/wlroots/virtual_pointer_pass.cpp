/*
 * Replays clicks, pointer moves and wheel turns as virtual pointer requests on a Wayland
 * connection it borrows. bind takes the manager from the registry, start creates the pointer from
 * it, and the sending methods then use that pointer without a null check, so start must have
 * returned true first. Requests are only queued here; flushing the connection is left to its
 * owner.
 */
#include "platform/wlroots/virtual_pointer_pass.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <climits>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace platform::wlroots {
namespace {

std::uint32_t now_ms() {
  using namespace std::chrono;
  // Keeps the low 32 bits, so the time wraps to 0 about every 49.7 days.
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class VirtualPointerPass final : public wayland::PassThrough {
public:
  ~VirtualPointerPass() override {
    // Both proxies send through the connection, so this object must be destroyed before the
    // display is disconnected.
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    if (manager_) zwlr_virtual_pointer_manager_v1_destroy(manager_);
  }
  const char* interface_name() const override {
    return zwlr_virtual_pointer_manager_v1_interface.name;
  }
  bool bind(wl_registry* registry, std::uint32_t name, std::string_view interface,
            std::uint32_t version) override {
    // A second manager is turned down, as binding it would overwrite and leak the first.
    if (interface != zwlr_virtual_pointer_manager_v1_interface.name || manager_) return false;
    // Binding above the advertised version is a protocol error: 1 stays 1, 3 becomes 2.
    manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_virtual_pointer_manager_v1_interface, std::min(version, 2u)));
    return true;
  }
  bool start(wl_display*, wl_seat* seat, std::string& why_not) override {
    if (!manager_) {
      why_not = "this Wayland desktop offers no virtual pointer (zwlr_virtual_pointer_manager_v1).";
      return false;
    }
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat);
    return true;
  }
  void click(ScreenPoint at, const std::vector<ScreenRect>& layout, std::uint32_t code) override {
    move(at, layout);
    const std::uint32_t time = now_ms();
    zwlr_virtual_pointer_v1_button(pointer_, time, code, WL_POINTER_BUTTON_STATE_PRESSED);
    // Press and release get a frame each, so they count as two separate steps.
    zwlr_virtual_pointer_v1_frame(pointer_);
    zwlr_virtual_pointer_v1_button(pointer_, time, code, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
  }
  void move(ScreenPoint at, const std::vector<ScreenRect>& layout) override {
    // Absolute motion is a fraction of the layout's extent.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // Outputs at x -1920 (1920 wide) and 0 (2560 wide) give left -1920 and right 2560, so x 100 is
    // sent as 2020 of 4480.
    for (const ScreenRect& r : layout) {
      left = std::min(left, r.x);
      top = std::min(top, r.y);
      right = std::max(right, r.x + r.width);
      bottom = std::max(bottom, r.y + r.height);
    }
    // An empty layout leaves left at INT_MAX and right at INT_MIN, so nothing is sent.
    if (left >= right || top >= bottom) return;
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer_, now_ms(), static_cast<std::uint32_t>(at.x - left),
        static_cast<std::uint32_t>(at.y - top), static_cast<std::uint32_t>(right - left),
        static_cast<std::uint32_t>(bottom - top));
    zwlr_virtual_pointer_v1_frame(pointer_);
  }
  void wheel(const wayland::WheelTurn& turn) override {
    const std::uint32_t time = now_ms();
    if (turn.has_source) zwlr_virtual_pointer_v1_axis_source(pointer_, turn.source);
    if (turn.discrete != 0)
      zwlr_virtual_pointer_v1_axis_discrete(pointer_, time, turn.axis, turn.value, turn.discrete);
    else
      zwlr_virtual_pointer_v1_axis(pointer_, time, turn.axis, turn.value);
    // The frame ties the source and the axis step together as one wheel event.
    zwlr_virtual_pointer_v1_frame(pointer_);
  }

private:
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

}  // namespace

std::unique_ptr<wayland::PassThrough> make_virtual_pointer_pass() {
  return std::make_unique<VirtualPointerPass>();
}

}  // namespace platform::wlroots
