#pragma once
// What the backends of the Wayland desktops share: each plays through an
// injector of its own, and no program there can see the clicks and keys of
// other programs, so there is no global listener.

#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/wayland/capture_layer.h"

namespace platform::wayland {

inline constexpr const char* no_listener_reason =
    "On Wayland no program can see the clicks and keys of other programs: recording other "
    "applications needs an X11 session. Add steps with Pick Location or Pick Area instead.";

// The hotkeys and the notice are each desktop's own. A desktop that offers
// the layer shell and the program's injector records clicks through the
// capture layer, given the injector for it (`capture`); without it, there
// is no listener.
class SessionBackend : public InputBackend {
public:
  SessionBackend(std::unique_ptr<Injector> injector, const char* no_listener_reason,
                 PassThroughFactory capture = {})
      : injector_(std::move(injector)), no_listener_reason_(no_listener_reason),
        capture_(std::move(capture)) {}
  ~SessionBackend() override { injector_->release_held_keys(); }

  std::string unavailable_reason() const override { return {}; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers handlers) override {
    if (!capture_) throw InputError(no_listener_reason_);
    return listen_through_capture(std::move(handlers), capture_(), modifiers_);
  }
  // The modifiers, as the capture reads them at each press.
  std::unique_ptr<Listener> listen_keys(KeyHandlers handlers) override {
    if (!capture_) throw InputError(no_listener_reason_);
    return modifiers_->listen(std::move(handlers));
  }
  Injector& injector() override { return *injector_; }
  bool wayland_native() const override { return true; }
  RecordingReach recording_reach() const override {
    return capture_ ? RecordingReach::clicks : RecordingReach::none;
  }

private:
  std::unique_ptr<Injector> injector_;
  const char* no_listener_reason_;
  PassThroughFactory capture_;
  std::shared_ptr<ModifierHub> modifiers_ = std::make_shared<ModifierHub>();
};

// No stuck keys: the injector's held keys are let go at exit and on the
// fatal signals too.
void release_keys_on_every_way_out();

}  // namespace platform::wayland
