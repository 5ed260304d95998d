#pragma once
// Global input without a display: a test makes presses, moves and key strokes,
// and each live listener gets them on its own thread, one call at a time. The
// injector keeps a log of what it was asked to inject.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"

namespace platform::fake {

struct Injected {
  // click_at_pointer has the pointer's place as x and y.
  enum Kind {
    click,
    key_down,
    key_up,
    click_at_pointer,
    button_down,
    button_up,
    move,
    scroll,      // direction and notches, at the pointer's place as x and y
    press_keys,  // keys
    type_text,   // text
  } kind;
  int x = 0;
  int y = 0;
  MouseButton button{};
  ModifierKey key{};
  double time = 0.0;  // the clock's reading when injected
  ScrollDirection direction{};
  int notches = 0;
  KeyCombination keys{};
  std::string text{};
};

class FakeInjector final : public Injector {
public:
  explicit FakeInjector(Clock* clock = nullptr) : clock_(clock) {}
  void click(int x, int y, MouseButton button) override;
  void move_pointer(int x, int y) override;
  void click_at_pointer(MouseButton button) override;
  void button_down(MouseButton button) override;
  void button_up(MouseButton button) override;
  void key_down(ModifierKey key) override;
  void key_up(ModifierKey key) override;
  void scroll(ScrollDirection direction, int notches) override;
  void press_keys(const KeyCombination& keys) override;
  void type_text(const std::string& text) override;
  void release_held_keys() noexcept override;
  std::vector<ScreenRect> screen_layout() override;
  std::optional<ScreenPoint> pointer_position() override;

  // The monitors that screen_layout answers; none (unknown) at first.
  void set_screen_layout(std::vector<ScreenRect> monitors);
  // Where the pointer is: a click moves it, and so does the "user".
  void put_pointer(int x, int y);
  // Runs on the injecting thread after each injected operation, with the lock
  // released: a test acts between two operations there.
  void on_injected(std::function<void(const Injected&)> hook);

  std::vector<Injected> log();
  std::vector<ModifierKey> held_keys();
  std::vector<MouseButton> held_buttons();
  // The n-th operation from now on (counting from 1) throws InputError.
  void fail_at(int n);

private:
  void record(Injected op);
  Clock* clock_;
  std::mutex mutex_;
  std::vector<Injected> log_;
  std::vector<ModifierKey> held_;
  std::vector<MouseButton> held_buttons_;
  int fail_countdown_ = 0;
  std::vector<ScreenRect> monitors_;
  ScreenPoint pointer_;
  std::function<void(const Injected&)> on_injected_;
};

class FakeInputBackend final : public InputBackend {
public:
  explicit FakeInputBackend(Clock* clock = nullptr);
  ~FakeInputBackend() override;

  std::string unavailable_reason() const override { return unavailable_; }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers handlers) override;
  std::unique_ptr<Listener> listen_keys(KeyHandlers handlers) override;
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override;
  std::unique_ptr<Listener> listen_combinations(CombinationHandler on_press) override;
  std::unique_ptr<Listener> listen_typing(TypingHandler on_key) override;
  Injector& injector() override { return injector_; }
  FakeInjector& fake_injector() { return injector_; }

  // Input made by the "user". Each returns once every live listener of its
  // kind has run its callback for it; presses and moves put the pointer there.
  void press(int x, int y, MouseButton button = left_button);
  void release(int x, int y, MouseButton button = left_button);
  void click(int x, int y, MouseButton button = left_button);  // press, then release
  void move(int x, int y);
  void key_press(Key key);
  void key_release(Key key);
  // A key by its name in the text form ("R", "F7", "Keypad 5"), or a left
  // modifier key by "Ctrl", "Alt", "Shift" or "Super".
  void key_press(const std::string& name);
  void key_release(const std::string& name);
  // The modifiers of the combination down, its key pressed and released, the
  // modifiers up again.
  void press_combination(const KeyCombination& combination);

  // A notch of the wheel at (x, y), which puts the pointer there.
  void scroll(int x, int y, ScrollDirection direction);
  // A key event as a recording of keys sees it; only typing listeners get it.
  // Its time is the clock's reading when it is left at 0.
  void type_key(TypedKey key);
  int live_typing_listeners();

  // Waits until that many listeners of a kind are live (or the timeout in
  // seconds of real time passes); returns whether they are.
  bool wait_for_mouse_listeners(int count, double timeout = 5.0);
  bool wait_for_key_listeners(int count, double timeout = 5.0);
  // Hotkey and combination listeners alike.
  bool wait_for_combination_listeners(int count, double timeout = 5.0);
  int live_mouse_listeners();
  int live_key_listeners();

  // Makes every listener start fail with this reason.
  void set_unavailable(std::string reason) { unavailable_ = std::move(reason); }
  // Makes listen_combinations fail, as on a desktop that binds only the keys
  // it is given; listen_hotkeys still works.
  void refuse_combinations(std::string reason) { combinations_refused_ = std::move(reason); }
  // Poses as a native Wayland backend.
  void set_wayland_native(bool native) { wayland_native_ = native; }
  bool wayland_native() const override { return wayland_native_; }
  // Poses as a desktop that records clicks only, through a capture layer.
  void set_recording_reach(RecordingReach reach) { reach_ = reach; }
  RecordingReach recording_reach() const override {
    return reach_ ? *reach_ : InputBackend::recording_reach();
  }

  struct Shared;  // listeners and the lock they share; defined in the .cpp

private:
  struct FakeKey;
  void press(const FakeKey& key);
  void release(const FakeKey& key);
  static FakeKey named_key(const std::string& name);

  std::shared_ptr<Shared> shared_;
  FakeInjector injector_;
  std::unique_ptr<Listener> start_combinations(CombinationHandler on_press);

  std::string unavailable_;
  std::string combinations_refused_;
  bool wayland_native_ = false;
  std::optional<RecordingReach> reach_;
};

}  // namespace platform::fake
