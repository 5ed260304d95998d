#pragma once
// Synthetic input on GNOME through the desktop portal's RemoteDesktop: GNOME
// asks the user once whether Tumblewick may control the pointer and keyboard,
// and the portal hands out a restore token that answers the question at the
// next run. The pointer moves by relative steps along the route from the
// desktop's corner, with the monitor layout from mutter.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gnome/corner_route.h"
#include "platform/input.h"
#include "platform/portal/remote_desktop.h"

namespace platform::gnome {

// Whether the session bus has a desktop portal that offers RemoteDesktop.
bool portal_offers_remote_desktop();

class PortalRouteInjector final : public Injector {
public:
  // The portal's session starts with the first click or key, so that GNOME
  // asks only once Tumblewick plays something.
  PortalRouteInjector() = default;
  ~PortalRouteInjector() override;  // releases what it still holds, ends the session

  void click(int x, int y, MouseButton button) override;
  void move_pointer(int x, int y) override;
  void click_at_pointer(MouseButton button) override;
  void button_down(MouseButton button) override;
  void button_up(MouseButton button) override;
  void key_down(ModifierKey key) override;
  void key_up(ModifierKey key) override;
  // The wheel in notches; keys and text as keysyms, which the desktop types
  // with its own layout's keys.
  void scroll(ScrollDirection direction, int notches) override;
  void press_keys(const KeyCombination& keys) override;
  void type_text(const std::string& text) override;
  void release_held_keys() noexcept override;
  std::vector<ScreenRect> screen_layout() override;
  // Neither GNOME nor the portal tells a client where the pointer is.
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }
  // The grant kept from an earlier run; before the first click or key.
  void keep_grant(KeptGrant grant);

private:
  void start_session();                             // throws InputError
  std::vector<PointerMove> route_to(int x, int y);  // throws InputError
  template <class Send>
  void send(Send&& what);

  std::mutex mutex_;  // one operation at a time on the session
  KeptGrant grant_;
  std::unique_ptr<portal::RemoteDesktopSession> session_;
  std::vector<ModifierKey> held_;
  std::vector<MouseButton> held_buttons_;
  std::vector<std::uint32_t> held_keysyms_;  // of press_keys and type_text
};

}  // namespace platform::gnome
