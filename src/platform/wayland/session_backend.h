#pragma once
// What the backends of the Wayland desktops share: each plays through an
// injector of its own, and no program there can see the clicks and keys of
// other programs, so there is no global listener.

#include <memory>
#include <string>

#include "platform/input.h"

namespace platform::wayland {

inline constexpr const char* no_listener_reason =
    "On Wayland no program can see the clicks and keys of other programs: recording other "
    "applications needs an X11 session. Add steps with Pick Location or Pick Area instead.";

// The hotkeys and the notice are each desktop's own.
class SessionBackend : public InputBackend {
public:
  SessionBackend(std::unique_ptr<Injector> injector, const char* no_listener_reason)
      : injector_(std::move(injector)), no_listener_reason_(no_listener_reason) {}
  ~SessionBackend() override { injector_->release_held_keys(); }

  std::string unavailable_reason() const override { return {}; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers) override {
    throw InputError(no_listener_reason_);
  }
  std::unique_ptr<Listener> listen_keys(KeyHandlers) override {
    throw InputError(no_listener_reason_);
  }
  Injector& injector() override { return *injector_; }
  bool wayland_native() const override { return true; }

private:
  std::unique_ptr<Injector> injector_;
  const char* no_listener_reason_;
};

// No stuck keys: the injector's held keys are let go at exit and on the
// fatal signals too.
void release_keys_on_every_way_out();

}  // namespace platform::wayland
