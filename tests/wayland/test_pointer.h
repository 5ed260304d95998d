#pragma once
// The user's mouse in the tests on a wlroots compositor: a virtual pointer of
// the test's own that moves, presses and releases one step at a time, so that
// a drag has its press, its motion and its release apart.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "support/overlay_picks.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace wayland_test {

class TestPointer final : public test::UserPointer {
public:
  // `width` x `height`: the extent of the output layout, which absolute
  // motion is a fraction of (its top-left corner is at (0, 0) here).
  TestPointer(const std::string& socket, int width, int height) : width_(width), height_(height) {
    display_ = wl_display_connect(socket.c_str());
    if (!display_) throw std::runtime_error("the test pointer cannot reach " + socket);
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* self = static_cast<TestPointer*>(data);
          const std::string_view which = interface;
          if (which == wl_seat_interface.name && !self->seat_)
            self->seat_ = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, 1));
          if (which == zwlr_virtual_pointer_manager_v1_interface.name)
            self->manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display_);
    if (!seat_ || !manager_) throw std::runtime_error("the compositor offers no virtual pointer");
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
    wl_display_roundtrip(display_);
  }
  ~TestPointer() override {
    zwlr_virtual_pointer_v1_destroy(pointer_);
    zwlr_virtual_pointer_manager_v1_destroy(manager_);
    wl_seat_destroy(seat_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }
  TestPointer(const TestPointer&) = delete;
  TestPointer& operator=(const TestPointer&) = delete;

  void move(test::Point to) override {
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer_, ++time_, static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y),
        static_cast<uint32_t>(width_), static_cast<uint32_t>(height_));
    send();
  }
  void press() override { button(BTN_LEFT, true); }
  void release() override { button(BTN_LEFT, false); }
  // Presses or releases the button with evdev code `code` (BTN_RIGHT and so on).
  void button(uint32_t code, bool pressed) {
    zwlr_virtual_pointer_v1_button(
        pointer_, ++time_, code,
        pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    send();
  }
  // Turns the wheel by `notches` on `axis` (WL_POINTER_AXIS_*): down or
  // right when positive, 15 units a notch as libinput gives a mouse wheel.
  void wheel(uint32_t axis, int notches) {
    zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, ++time_, axis, wl_fixed_from_int(15 * notches),
                                          notches);
    send();
  }

private:
  // Each event is a frame of its own, taken by the compositor before the next.
  void send() {
    zwlr_virtual_pointer_v1_frame(pointer_);
    wl_display_roundtrip(display_);
  }

  int width_, height_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  uint32_t time_ = 0;
};

}  // namespace wayland_test
