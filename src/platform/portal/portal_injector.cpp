#include "platform/portal/portal_injector.h"

#include <algorithm>
#include <climits>

#include "platform/typed_text.h"
#include "platform/wayland/evdev_codes.h"
#include "platform/wayland/keymap_keys.h"

namespace platform::portal {
namespace {

// Far enough past any desktop's top-left corner.
constexpr double corner_push = -100000.0;

}  // namespace

std::optional<ScreenPoint> corner_origin(const std::vector<ScreenRect>& layout,
                                         std::string& why_not) {
  if (layout.empty()) {
    why_not = "Cannot click: the Wayland compositor reports no monitor.";
    return std::nullopt;
  }
  int left = INT_MAX, top = INT_MAX;
  for (const ScreenRect& r : layout) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
  }
  // The smallest x and y may come from different monitors. With monitors at (-1920, 200) and (0,
  // 0) the corner is (-1920, 0), where none begins, so the layout is refused; with (-1920, 0) and
  // (0, 0) it is accepted.
  const bool monitor_there = std::any_of(
      layout.begin(), layout.end(), [&](const ScreenRect& r) { return r.x == left && r.y == top; });
  if (!monitor_there) {
    why_not =
        "Cannot place the pointer exactly with this monitor layout: through the desktop "
        "portal Tumblewick can only move the pointer from the desktop's top-left corner "
        "(" +
        std::to_string(left) + ", " + std::to_string(top) +
        "), and no monitor has its top-left corner there. Line a monitor up with that "
        "corner, or install Tumblewick with its desktop entry so that KWin lets it place "
        "the pointer itself.";
    return std::nullopt;
  }
  return ScreenPoint{left, top};
}

PortalInjector::PortalInjector(std::unique_ptr<RemoteDesktopSession> session,
                               std::function<std::vector<ScreenRect>()> layout)
    : session_(std::move(session)), layout_(std::move(layout)) {}

// Runs while session_ still exists, since members are destroyed after this body.
PortalInjector::~PortalInjector() { release_held_keys(); }

void PortalInjector::click(int x, int y, MouseButton button) {
  std::lock_guard lock(mutex_);
  // Throws for a point it cannot reach, before any button goes down.
  move_locked(x, y);
  const int code = wayland::evdev_button(button);
  session_->pointer_button(code, true);
  session_->pointer_button(code, false);
}

void PortalInjector::move_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  move_locked(x, y);
}

// The caller must hold mutex_, which is not recursive. The layout is asked for at each move, so a
// monitor plugged in between two clicks is taken into account.
void PortalInjector::move_locked(int x, int y) {
  const auto layout = layout_();
  std::string why_not;
  const auto origin = corner_origin(layout, why_not);
  if (!origin) throw InputError(why_not);
  // Right and bottom edges are excluded: a monitor at x 0 with width 1920 covers 0 to 1919.
  const bool on_screen = std::any_of(layout.begin(), layout.end(), [&](const ScreenRect& r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  });
  if (!on_screen)
    throw InputError("Cannot click at (" + std::to_string(x) + ", " + std::to_string(y) +
                     "): the point lies outside every monitor.");
  // The first motion makes the unknown position known, the second counts from there. With the
  // corner at (-1920, 0), a target of (100, 50) needs a motion of (2020, 50).
  session_->pointer_motion(corner_push, corner_push);
  session_->pointer_motion(x - origin->x, y - origin->y);
}

void PortalInjector::click_at_pointer(MouseButton button) {
  std::lock_guard lock(mutex_);
  const int code = wayland::evdev_button(button);
  session_->pointer_button(code, true);
  session_->pointer_button(code, false);
}

void PortalInjector::button_down(MouseButton button) {
  std::lock_guard lock(mutex_);
  // Noted before sending, so that a call that throws midway still leaves the button listed for
  // release; a repeated press is listed once.
  if (std::find(held_buttons_.begin(), held_buttons_.end(), button) == held_buttons_.end())
    held_buttons_.push_back(button);
  session_->pointer_button(wayland::evdev_button(button), true);
}

void PortalInjector::button_up(MouseButton button) {
  std::lock_guard lock(mutex_);
  // Sent before it is struck off: if this throws, the button stays listed and release_held_keys
  // tries again.
  session_->pointer_button(wayland::evdev_button(button), false);
  held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), button),
                      held_buttons_.end());
}

void PortalInjector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
  session_->keyboard_keycode(wayland::evdev_key(key), true);
}

void PortalInjector::key_up(ModifierKey key) {
  std::lock_guard lock(mutex_);
  session_->keyboard_keycode(wayland::evdev_key(key), false);
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
}

void PortalInjector::scroll(ScrollDirection direction, int notches) {
  const wayland::AxisStep notch = wayland::axis_step(direction);
  // KDE's portal, the one this injector serves, passes a discrete step on as
  // one unit of KWin's fake input axis, a tenth of the notch that Qt and
  // other clients count: so each notch goes as a smooth turn of ten units,
  // as KWin's fake input makes one. It also turns a smooth turn's sign
  // around (up and left count up there).
  constexpr double notch_units = 10;
  // A step of 1 becomes -10 and a step of -1 becomes 10.
  const double length = -notch_units * notch.step;
  std::lock_guard lock(mutex_);
  // One call for each notch, with the length on the axis concerned and 0 on the other. Zero or
  // negative notches send nothing.
  for (int i = 0; i < notches; ++i)
    session_->pointer_axis(notch.axis == 1 ? length : 0, notch.axis == 0 ? length : 0);
}

void PortalInjector::press_keys(const KeyCombination& keys) {
  // Converted before the lock and the first key, so a failure here sends nothing.
  const std::vector<xkb_keysym_t> syms = wayland::combination_keysyms(keys);
  std::lock_guard lock(mutex_);
  press_keysyms(*session_, syms, held_keysyms_);
}

void PortalInjector::type_text(const std::string& text) {
  const std::vector<char32_t> characters = typed_characters(text);
  wayland::refuse_untypable(characters, "The desktop");
  const std::vector<std::uint32_t> syms = wayland::keysyms_of_characters(characters);
  std::lock_guard lock(mutex_);
  // A stop request ends the typing, as it ends a wait.
  tap_keysyms(*session_, syms, held_keysyms_, [this] { return typing_stopped(); });
}

void PortalInjector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  // Last pressed goes up first. Each release has its own try, so one failure does not keep the
  // others from being sent, and the lists are cleared either way.
  for (auto sym = held_keysyms_.rbegin(); sym != held_keysyms_.rend(); ++sym) {
    try {
      session_->keyboard_keysym(*sym, false);
    } catch (const InputError&) {
      // The session has ended: nothing more can be sent through it.
    }
  }
  held_keysyms_.clear();
  for (MouseButton button : held_buttons_) {
    try {
      session_->pointer_button(wayland::evdev_button(button), false);
    } catch (const InputError&) {
      // The session has ended: nothing more can be sent through it.
    }
  }
  held_buttons_.clear();
  // Modifiers go up after the keys and buttons they may be modifying.
  for (ModifierKey key : held_) {
    try {
      session_->keyboard_keycode(wayland::evdev_key(key), false);
    } catch (const InputError&) {
      // The session has ended: nothing more can be sent through it.
    }
  }
  held_.clear();
}

}  // namespace platform::portal
