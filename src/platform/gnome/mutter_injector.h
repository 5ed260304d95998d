#pragma once
// Synthetic input on GNOME through mutter's own remote desktop service on the
// session bus (org.gnome.Mutter.RemoteDesktop), with the monitor layout from
// org.gnome.Mutter.DisplayConfig.
//
// Where mutter can make screen cast streams (PipeWire runs), the session
// records every monitor (org.gnome.Mutter.ScreenCast) and places the pointer
// by absolute moves on the stream of the target's monitor. Elsewhere mutter
// refuses streams, and the pointer reaches a point by relative steps from a
// known corner (corner_route.h), which some layouts do not allow.

#include <QVariantList>
#include <chrono>
#include <cstdint>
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
inline constexpr const char* screen_cast_service = "org.gnome.Mutter.ScreenCast";

// The monitors as mutter lays them out, and whether relative steps are scaled
// (its physical layout mode). Empty with `why_not` when it cannot be read.
struct MutterLayout {
  std::vector<Monitor> monitors;
  std::vector<std::string> connectors;  // each monitor's (the first of a mirrored set)
  bool scaled_motion = false;
};
std::optional<MutterLayout> read_mutter_layout(std::string& why_not);
// The monitors' rectangles; none when mutter's layout cannot be read.
std::vector<ScreenRect> mutter_screen_rects();

// How a session brings the pointer to a point.
enum class Positioning { none, absolute, corner };

class MutterInjector final : public Injector {
public:
  // Empty, with `why_not` saying why, when the session bus has no mutter
  // remote desktop service. The remote desktop session itself starts with the
  // first click or key, so that GNOME shows its "remote control" mark only
  // once Tumblewick has played something.
  static std::unique_ptr<MutterInjector> connect(std::string& why_not);
  ~MutterInjector() override;  // releases what it still holds, ends the session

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
  // mutter does not tell a client where the pointer is.
  std::optional<ScreenPoint> pointer_position() override { return std::nullopt; }
  // What the current session uses; none before the first click or key.
  Positioning positioning();

private:
  MutterInjector() = default;
  void ensure_session();  // throws InputError
  void start_session();   // throws InputError
  // How long a session's first click waits for its device to reach the
  // windows of a desktop with no mouse.
  static constexpr std::chrono::milliseconds DEVICE_DEADLINE{3000};
  // A started session with a stream of each monitor; empty when mutter makes
  // no streams here, with nothing of the attempt left behind.
  std::string start_screen_cast_session();
  void end_session() noexcept;
  void move_absolute(const MutterLayout& layout, std::size_t monitor, ScreenPoint target);
  void move_locked(int x, int y);  // starts the session when there is none
  void session_call(const char* method, const QVariantList& arguments, const char* what);
  void send_key(ModifierKey key, bool pressed, const char* what);
  void send_keysym(std::uint32_t keysym, bool pressed, const char* what);

  std::mutex mutex_;  // one operation at a time on the session
  std::string session_path_;
  std::vector<std::pair<std::string, std::string>> streams_;  // connector, stream object
  std::vector<ModifierKey> held_;
  std::vector<MouseButton> held_buttons_;
  std::vector<std::uint32_t> held_keysyms_;  // of press_keys and type_text
};

}  // namespace platform::gnome
