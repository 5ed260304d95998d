// The backend without global input: every listener refuses to start and says
// why, and the injector refuses to inject.

#include "platform/backends.h"

namespace platform {
namespace {

// Pressing, moving and clicking throw InputError with the backend's reason, while the two queries
// answer with an empty result, so a caller may ask for the layout without a try block.
class NullInjector final : public Injector {
public:
  explicit NullInjector(const std::string* reason) : reason_(reason) {}
  void click(int, int, MouseButton) override { throw InputError(*reason_); }
  void move_pointer(int, int) override { throw InputError(*reason_); }
  void click_at_pointer(MouseButton) override { throw InputError(*reason_); }
  void button_down(MouseButton) override { throw InputError(*reason_); }
  void button_up(MouseButton) override { throw InputError(*reason_); }
  void key_down(ModifierKey) override { throw InputError(*reason_); }
  void key_up(ModifierKey) override { throw InputError(*reason_); }
  // No press can succeed here, so there is nothing to let go; a noexcept function that threw would
  // end the program.
  void release_held_keys() noexcept override {}
  std::vector<ScreenRect> screen_layout() override { return {}; }
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }

private:
  // Borrowed from the owning NullBackend, so it must not outlive that object.
  const std::string* reason_;
};

class NullBackend final : public InputBackend {
public:
  explicit NullBackend(std::string reason) : reason_(std::move(reason)) {}
  std::string unavailable_reason() const override { return reason_; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers) override { throw InputError(reason_); }
  std::unique_ptr<Listener> listen_keys(KeyHandlers) override { throw InputError(reason_); }
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey>) override {
    throw InputError(reason_);
  }
  Injector& injector() override { return injector_; }

private:
  std::string reason_;
  // Declared after reason_, so it is destroyed before the string it points to. Copying or moving
  // the backend would leave the pointer aimed at the old object's string.
  NullInjector injector_{&reason_};
};

}  // namespace

std::unique_ptr<InputBackend> make_null_backend(std::string reason) {
  return std::make_unique<NullBackend>(std::move(reason));
}

}  // namespace platform
