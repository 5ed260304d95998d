/*
 * Connects to a compositor as a Wayland client of its own and types through a virtual keyboard on
 * the first seat announced. The constructor does all the setup: it binds the globals, compiles a
 * keymap, derives the modifier masks from it and hands the same keymap to the compositor. After
 * that, tap() and hold() send key events that share one running clock, and each ends in a
 * roundtrip, so the compositor has processed the events when the call returns.
 */
#pragma once
// The user's keyboard in the tests on a Wayland compositor: a virtual keyboard
// of the test's own that taps keys by their evdev codes.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace wayland_test {

class TestKeyboard {
public:
  explicit TestKeyboard(const std::string& socket) {
    display_ = wl_display_connect(socket.c_str());
    if (!display_) throw std::runtime_error("the test keyboard cannot reach " + socket);
    registry_ = wl_display_get_registry(display_);
    // Static because libwayland keeps the pointer to the listener rather than a copy, and later
    // roundtrips may still dispatch registry events through it.
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* self = static_cast<TestKeyboard*>(data);
          const std::string_view which = interface;
          if (which == wl_seat_interface.name && !self->seat_)
            self->seat_ = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, 1));
          if (which == zwp_virtual_keyboard_manager_v1_interface.name)
            self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    // The globals arrive as events during this roundtrip; before it, seat_ and manager_ are still
    // null.
    wl_display_roundtrip(display_);
    if (!seat_ || !manager_) throw std::runtime_error("the compositor offers no virtual keyboard");
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    const std::pair<uint32_t, const char*> modifiers[] = {{KEY_LEFTSHIFT, XKB_MOD_NAME_SHIFT},
                                                          {KEY_LEFTCTRL, XKB_MOD_NAME_CTRL},
                                                          {KEY_LEFTALT, XKB_MOD_NAME_ALT}};
    // Bit positions come from the compiled keymap: a modifier at index 2 gets the mask 1 << 2 = 4.
    for (auto [code, name] : modifiers)
      masks_.push_back({code, 1u << xkb_keymap_mod_get_index(keymap, name)});
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::string copy = text;
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    const int fd = memfd_create("test-keymap", MFD_CLOEXEC);
    // The size counts the terminating NUL, here and in the request below, as the keymap is passed
    // as a C string.
    if (fd < 0 || write(fd, copy.c_str(), copy.size() + 1) != static_cast<ssize_t>(copy.size() + 1))
      throw std::runtime_error("cannot pass the test keymap on");
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(copy.size() + 1));
    // libwayland duplicates the descriptor when it queues the request, so this one can go at once.
    close(fd);
    wl_display_roundtrip(display_);
  }
  ~TestKeyboard() {
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    zwp_virtual_keyboard_manager_v1_destroy(manager_);
    wl_seat_destroy(seat_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }
  TestKeyboard(const TestKeyboard&) = delete;
  TestKeyboard& operator=(const TestKeyboard&) = delete;

  // Presses and releases the key with evdev code `code` (KEY_F9 and so on).
  void tap(uint32_t code) {
    zwp_virtual_keyboard_v1_key(keyboard_, ++time_, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard_, ++time_, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_roundtrip(display_);
  }

  // Holds down or lets go of a modifier key (KEY_LEFTSHIFT, KEY_LEFTCTRL or
  // KEY_LEFTALT): a virtual keyboard's modifiers are sent with its keys.
  void hold(uint32_t code, bool down) {
    // With masks 1 for Shift and 4 for Ctrl, holding both gives 5, and letting go of Shift leaves
    // 4. A code outside masks_ leaves held_ as it was, though its key event is still sent.
    for (auto& [key, mask] : masks_)
      if (key == code) held_ = down ? held_ | mask : held_ & ~mask;
    zwp_virtual_keyboard_v1_key(
        keyboard_, ++time_, code,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // Sends the full set of depressed modifiers, not the change; the zeros are latched, locked and
    // layout group.
    zwp_virtual_keyboard_v1_modifiers(keyboard_, held_, 0, 0, 0);
    wl_display_roundtrip(display_);
  }

private:
  std::vector<std::pair<uint32_t, uint32_t>> masks_;  // modifier key, its mask
  // Kept between calls and untouched by tap(), so a tap between hold(code, true) and hold(code,
  // false) is a key combination.
  uint32_t held_ = 0;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  uint32_t time_ = 0;
};

}  // namespace wayland_test
