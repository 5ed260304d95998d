#pragma once
// Tumblewick's own GNOME Shell extension (gnome-shell/ in the sources), which
// serves on the session bus what mutter offers no other program: the presses
// of every button anywhere, global hotkeys on every GNOME release, where the
// pointer is, and placing it exactly on any monitor layout.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/wayland/capture_layer.h"

namespace platform::gnome {

inline constexpr const char* shell_service = "io.github.tumblewick.Shell";
inline constexpr const char* shell_path = "/io/github/tumblewick/Shell";
inline constexpr const char* shell_interface = "io.github.tumblewick.Shell";
// The interface version this program speaks; it refuses any other.
inline constexpr unsigned shell_interface_version = 2;
// The extension's uuid, its folder's name under gnome-shell/extensions.
extern const char* const shell_extension_uuid;

// How the extension stands on this session bus.
struct ShellExtensionState {
  bool usable = false;  // it answers, with the interface version above
  // Why it is not usable, in words the user can act on (how to enable it, a
  // new login, an unknown interface version); empty when it is not installed
  // at all, since then nothing has changed from a GNOME without it.
  std::string why_not;
};
ShellExtensionState probe_shell_extension();

// Presses and releases of every button through the extension, with the
// Shift, Ctrl and Alt held at each press told to `keys` first. Returns once
// the extension sends them, or throws InputError.
std::unique_ptr<Listener> listen_shell_presses(MouseHandlers handlers,
                                               std::shared_ptr<wayland::ModifierHub> keys);

// The hotkeys of `table`, bound by the Shell. Throws InputError saying why
// they cannot be bound.
std::unique_ptr<Listener> listen_shell_hotkeys(std::vector<Hotkey> table);

// The key's form in GNOME's accelerators ("<Control><Alt>r", "F9"); empty
// for a key that has none.
std::string shell_accelerator(const KeyCombination& key);

// Where the pointer is; nothing when the extension does not answer.
std::optional<ScreenPoint> shell_pointer_position();

// Places the pointer exactly at (x, y); throws InputError when the Shell
// could not, or would not: it places the pointer only while a remote desktop
// session runs.
void shell_move_pointer(int x, int y);

// An injector that places the pointer through the extension and leaves the
// buttons and keys to `inner` (mutter's remote desktop or the portal), whose
// session, started by the first placing, lets the extension place it.
class ShellPlacingInjector final : public Injector {
public:
  explicit ShellPlacingInjector(std::unique_ptr<Injector> inner) : inner_(std::move(inner)) {}
  void click(int x, int y, MouseButton button) override;
  void move_pointer(int x, int y) override { place(x, y); }
  void click_at_pointer(MouseButton button) override { inner_->click_at_pointer(button); }
  void button_down(MouseButton button) override { inner_->button_down(button); }
  void button_up(MouseButton button) override { inner_->button_up(button); }
  void key_down(ModifierKey key) override { inner_->key_down(key); }
  void key_up(ModifierKey key) override { inner_->key_up(key); }
  void scroll(ScrollDirection direction, int notches) override {
    inner_->scroll(direction, notches);
  }
  void press_keys(const KeyCombination& keys) override { inner_->press_keys(keys); }
  void type_text(const std::string& text) override { inner_->type_text(text); }
  void release_held_keys() noexcept override { inner_->release_held_keys(); }
  std::vector<ScreenRect> screen_layout() override { return inner_->screen_layout(); }
  std::optional<ScreenPoint> pointer_position() override { return shell_pointer_position(); }
  Injector& inner() { return *inner_; }

private:
  void place(int x, int y);

  std::unique_ptr<Injector> inner_;
};

}  // namespace platform::gnome
