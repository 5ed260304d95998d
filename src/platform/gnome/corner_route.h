#pragma once
// The pointer moves that reach a point on GNOME, where a program may move the
// pointer only by relative steps and cannot ask where it is.
//
// A step far to the top-left ends in the top-left corner of the monitor that
// the pointer is on: mutter keeps the pointer on that monitor when a step
// would leave every monitor. With one monitor that corner is known, and one
// step from it reaches the point. With several, the pointer first walks to the
// one monitor that nothing borders at its corner on the left or above: from
// each corner a one-pixel step left (then up) crosses to the neighbour there,
// whose corner is further up-left, so every start ends there. The last step
// reaches the point only when its straight path lies on the monitors all the
// way, since a step into a gap between monitors is cut short.

#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::gnome {

struct Monitor {
  ScreenRect rect;  // in the pointer's coordinates
  double scale = 1.0;
};

struct PointerMove {
  double dx = 0;
  double dy = 0;
  friend bool operator==(const PointerMove&, const PointerMove&) = default;
};

// A relative step longer than any desktop: it ends in a corner.
inline constexpr double far_away = 1'000'000;

// The moves that bring the pointer to `target` wherever it starts, or empty
// with `why_not` saying why the layout allows no exact route. `scaled_motion`
// is true when the compositor scales relative steps by a monitor's scale (its
// physical layout mode); then only monitors of scale 1 keep steps exact.
std::vector<PointerMove> corner_route(const std::vector<Monitor>& monitors, bool scaled_motion,
                                      ScreenPoint target, std::string& why_not);

}  // namespace platform::gnome
