#pragma once
// Synthetic input on KWin (KDE Plasma): org_kde_kwin_fake_input on a Wayland
// connection of its own. KWin offers that interface only to a program whose
// desktop entry (matched by the path in its Exec line) lists it in
// X-KDE-Wayland-Interfaces; the installed entry does.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::kwin {

struct Connection;
struct EmergencyConnection;

// Why KWin gave no fake input to this program, as far as the session shows:
// KWin grants it only to a program installed with its desktop entry, and
// KDE Plasma 6 finds no desktop entry at all in a session without an
// applications menu (the XDG menu file that Plasma's session brings).
std::string fake_input_refused_reason();

// A Wayland connection that tells the output layout, for an injector that
// cannot see it itself.
class OutputLayout {
public:
  explicit OutputLayout(std::unique_ptr<Connection> connection);
  ~OutputLayout();
  // The outputs in logical desktop coordinates, as they are now.
  std::vector<ScreenRect> rects();

private:
  std::mutex mutex_;
  std::unique_ptr<Connection> connection_;
};

class FakeInputInjector final : public Injector {
public:
  // Connects to the compositor of WAYLAND_DISPLAY. Empty, with `why_not`
  // saying why, when there is none or it does not offer fake input to this
  // program; when the compositor is KWin all the same, `kwin_layout` is its
  // output layout (for the desktop portal), else it stays empty.
  static std::unique_ptr<FakeInputInjector> connect(std::string& why_not,
                                                    std::unique_ptr<OutputLayout>& kwin_layout);
  ~FakeInputInjector() override;  // releases what it still holds

  // (x, y) are logical desktop coordinates, those of the output layout.
  void click(int x, int y, MouseButton button) override;
  void move_pointer(int x, int y) override;
  void click_at_pointer(MouseButton button) override;
  void button_down(MouseButton button) override;
  void button_up(MouseButton button) override;
  void key_down(ModifierKey key) override;
  void key_up(ModifierKey key) override;
  // The wheel through fake input's axis events.
  void scroll(ScrollDirection direction, int notches) override;
  void press_keys(const KeyCombination& keys) override;
  // Refused, before anything is typed, when KWin's layout lacks a character.
  void type_text(const std::string& text) override;
  void release_held_keys() noexcept override;
  std::vector<ScreenRect> screen_layout() override;
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }

private:
  explicit FakeInputInjector(std::unique_ptr<Connection> connection);
  void ensure_emergency();
  void send_code(std::uint32_t code, bool pressed);  // no wait; marks it for the release
  std::vector<ScreenRect> screen_layout_locked();
  void send_motion(int x, int y);  // no wait; throws for a point off every output
  void finish(const char* what);   // waits for the compositor; throws when the connection broke

  std::mutex mutex_;  // one operation at a time on the connection
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<EmergencyConnection> emergency_;
  std::vector<ModifierKey> held_;
  std::vector<MouseButton> held_buttons_;
};

}  // namespace platform::kwin
