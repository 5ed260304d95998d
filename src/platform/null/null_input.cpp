// The backend for builds without global input: every listener refuses to start
// and says why, and the injector refuses to inject.

#include "platform/input.h"

namespace platform {
namespace {

// A constant with static storage, so the injector and the backend both read it directly and
// neither has to keep a copy or a pointer.
constexpr const char* reason =
    "This build of Tumblewick has no global input backend, so recording, hotkeys, "
    "picking and playback cannot work.";

class NullInjector final : public Injector {
public:
  void click(int, int, MouseButton) override { throw InputError(reason); }
  void key_down(ModifierKey) override { throw InputError(reason); }
  void key_up(ModifierKey) override { throw InputError(reason); }
  // Every press above throws, so nothing is ever held and cleanup code can call this
  // unconditionally.
  void release_held_keys() noexcept override {}
  std::vector<ScreenRect> screen_layout() override { return {}; }
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }
};

class NullBackend final : public InputBackend {
public:
  std::string unavailable_reason() const override { return reason; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers) override { throw InputError(reason); }
  std::unique_ptr<Listener> listen_keys(KeyHandlers) override { throw InputError(reason); }
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey>) override { throw InputError(reason); }
  // The reference points into this backend and ends with it. Handing out an injector does not
  // throw; only using it for an action does.
  Injector& injector() override { return injector_; }

private:
  NullInjector injector_;
};

}  // namespace

std::unique_ptr<InputBackend> make_input_backend() { return std::make_unique<NullBackend>(); }

}  // namespace platform
