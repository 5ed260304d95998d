#pragma once
// A session of the RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop,
// xdg-desktop-portal) on the session bus: the desktop's own way, with the
// user's consent where it asks for it, to move the pointer, press buttons and
// press keys. Any desktop that implements the portal can use it.
//
// Works with or without a Qt application object: the portal's answers are
// taken on the bus's own thread. Every call blocks until the portal answers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::portal {

struct SessionOptions {
  // "persist_mode" of SelectDevices: 0 asks again each time, 1 while the
  // portal runs, 2 until revoked. Needs version 2 of the interface.
  std::uint32_t persist_mode = 0;
  // The token a former session handed out, to start without asking again.
  std::string restore_token;
  // How long the user may take to answer the portal's dialogs.
  int answer_timeout_ms = 120000;
};

class RemoteDesktopSession {
public:
  // Creates a session for pointer and keyboard, and starts it. Empty, with
  // `why_not` saying why in plain words, when there is no portal, it lacks
  // RemoteDesktop, or the user or the desktop refused.
  static std::unique_ptr<RemoteDesktopSession> start(const SessionOptions& options,
                                                     std::string& why_not);
  ~RemoteDesktopSession();  // closes the session
  RemoteDesktopSession(const RemoteDesktopSession&) = delete;
  RemoteDesktopSession& operator=(const RemoteDesktopSession&) = delete;

  // Each throws InputError when the portal refuses or the session has ended.
  // Relative motion in logical pixels.
  void pointer_motion(double dx, double dy);
  // `code` is a Linux evdev code (BTN_LEFT, KEY_LEFTSHIFT).
  void pointer_button(int code, bool pressed);
  void keyboard_keycode(int code, bool pressed);
  // An X keysym, which the desktop types with whatever keys and levels its
  // layout has for it.
  void keyboard_keysym(std::uint32_t keysym, bool pressed);
  // Wheel notches: axis 0 vertical, 1 horizontal; `steps` count down and right.
  void pointer_axis_discrete(std::uint32_t axis, int steps);
  // A smooth turn of the wheel by (dx, dy), down and right positive, ended.
  void pointer_axis(double dx, double dy);

  // The token to restore this session next time (empty unless the portal gave one).
  const std::string& restore_token() const;
  // The device types granted: 1 keyboard, 2 pointer, 4 touchscreen.
  std::uint32_t devices() const;

  struct State;

private:
  explicit RemoteDesktopSession(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Keysyms through `session`, each kept in `held` from just before it goes
// down until it is up again, so that a failure part way leaves in `held`
// what a release on the way out must let go of.
// A combination: down in order, up in reverse.
void press_keysyms(RemoteDesktopSession& session, const std::vector<std::uint32_t>& syms,
                   std::vector<std::uint32_t>& held);
// Text: each pressed and let go in turn, until `stopped` (when given) says so.
void tap_keysyms(RemoteDesktopSession& session, const std::vector<std::uint32_t>& syms,
                 std::vector<std::uint32_t>& held, const std::function<bool()>& stopped = {});

}  // namespace platform::portal
