#pragma once
// Synthetic input on GNOME through mutter's own remote desktop service on the
// session bus (org.gnome.Mutter.RemoteDesktop), with the monitor layout from
// org.gnome.Mutter.DisplayConfig.

#include <QVariantList>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gnome/corner_route.h"
#include "platform/input.h"

namespace platform::gnome {

// The service names on the session bus.
inline constexpr const char* remote_desktop_service = "org.gnome.Mutter.RemoteDesktop";
inline constexpr const char* display_config_service = "org.gnome.Mutter.DisplayConfig";

// The monitors as mutter lays them out, and whether relative steps are scaled
// (its physical layout mode). Empty with `why_not` when it cannot be read.
struct MutterLayout {
  std::vector<Monitor> monitors;
  bool scaled_motion = false;
};
std::optional<MutterLayout> read_mutter_layout(std::string& why_not);

class MutterInjector final : public Injector {
public:
  // Empty, with `why_not` saying why, when the session bus has no mutter
  // remote desktop service. The remote desktop session itself starts with the
  // first click or key, so that GNOME shows its "remote control" mark only
  // once Tumblewick has played something.
  static std::unique_ptr<MutterInjector> connect(std::string& why_not);
  ~MutterInjector() override;  // releases what it still holds, ends the session

  void click(int x, int y, MouseButton button) override;
  void key_down(ModifierKey key) override;
  void key_up(ModifierKey key) override;
  void release_held_keys() noexcept override;
  std::vector<ScreenRect> screen_layout() override;
  // mutter does not tell a client where the pointer is.
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }

private:
  MutterInjector() = default;
  void ensure_session();  // throws InputError
  void session_call(const char* method, const QVariantList& arguments, const char* what);
  void send_key(ModifierKey key, bool pressed, const char* what);

  std::mutex mutex_;  // one operation at a time on the session
  std::string session_path_;
  std::vector<ModifierKey> held_;
};

}  // namespace platform::gnome
