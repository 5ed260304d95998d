#pragma once
// Playback through a RemoteDesktop portal session. Without a screen cast the
// portal moves the pointer only relatively, so each click first pushes the
// pointer far past the desktop's top-left corner, where the compositor stops
// it, and then moves it by the target's offset from there. That is exact only
// when a monitor has its top-left corner at the desktop's top-left corner;
// other layouts are refused with a message that says so.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/portal/remote_desktop.h"

namespace platform::portal {

// Where the corner method starts from for `layout`: the desktop's top-left
// corner when a monitor has its own top-left corner there; nothing otherwise,
// with `why_not` saying why.
std::optional<ScreenPoint> corner_origin(const std::vector<ScreenRect>& layout,
                                         std::string& why_not);

class PortalInjector final : public Injector {
public:
  // `layout` tells the monitors as they are now (the compositor's outputs).
  PortalInjector(std::unique_ptr<RemoteDesktopSession> session,
                 std::function<std::vector<ScreenRect>()> layout);
  ~PortalInjector() override;

  void click(int x, int y, MouseButton button) override;
  void move_pointer(int x, int y) override;
  void click_at_pointer(MouseButton button) override;
  void button_down(MouseButton button) override;
  void button_up(MouseButton button) override;
  void key_down(ModifierKey key) override;
  void key_up(ModifierKey key) override;
  // The wheel in notches, each as a smooth turn of ten units (KDE's portal
  // makes a discrete step a tenth of a notch); keys and text as keysyms,
  // which the desktop types with its own layout's keys.
  void scroll(ScrollDirection direction, int notches) override;
  void press_keys(const KeyCombination& keys) override;
  void type_text(const std::string& text) override;
  void release_held_keys() noexcept override;
  std::vector<ScreenRect> screen_layout() override { return layout_(); }
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }

private:
  void move_locked(int x, int y);

  std::mutex mutex_;
  std::unique_ptr<RemoteDesktopSession> session_;
  std::function<std::vector<ScreenRect>()> layout_;
  std::vector<ModifierKey> held_;
  std::vector<MouseButton> held_buttons_;
  std::vector<std::uint32_t> held_keysyms_;  // of press_keys and type_text
};

}  // namespace platform::portal
