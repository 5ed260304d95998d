/*
 * Works out, from the monitor layout alone, the relative steps that take the pointer from an
 * unknown place to a target. The conditions are tested first, and a failed one fills why_not and
 * returns no moves. Then the one corner where the walks end is picked, and the straight way from
 * it to the target is sampled. Only after that is the list built: the walk to the corner, then one
 * step to the target.
 */
#include "platform/gnome/corner_route.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::gnome {
namespace {

// The right and bottom edges are outside: with x 0 and width 1920, 1919.9 is inside and 1920 is
// not, so touching monitors share no point.
bool contains(const ScreenRect& r, double x, double y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

const Monitor* monitor_at(const std::vector<Monitor>& monitors, double x, double y) {
  for (const Monitor& m : monitors)
    if (contains(m.rect, x, y)) return &m;
  return nullptr;
}

std::string point_text(ScreenPoint p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string scale_text(double scale) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, scale).ptr;
  return std::string(text, end);
}

// Whether the straight path from `from` to `to` stays on the monitors.
bool path_on_monitors(const std::vector<Monitor>& monitors, ScreenPoint from, ScreenPoint to) {
  // Four samples a pixel along the longer axis: 100 across and 30 down gives 401 intervals, each
  // under a quarter pixel.
  const double length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  const long samples = static_cast<long>(length * 4) + 1;
  for (long i = 0; i <= samples; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(samples);
    const double x = from.x + (to.x - from.x) * t;
    const double y = from.y + (to.y - from.y) * t;
    if (!monitor_at(monitors, x, y)) return false;
  }
  return true;
}

}  // namespace

std::vector<PointerMove> corner_route(const std::vector<Monitor>& monitors, bool scaled_motion,
                                      ScreenPoint target, std::string& why_not) {
  why_not.clear();
  if (monitors.empty()) {
    why_not = "GNOME reports no monitor.";
    return {};
  }
  if (!monitor_at(monitors, target.x, target.y)) {
    why_not = "the point " + point_text(target) + " lies outside every monitor.";
    return {};
  }
  if (scaled_motion) {
    for (const Monitor& m : monitors) {
      if (m.scale == 1.0) continue;
      why_not = "a monitor is scaled by " + scale_text(m.scale) +
                " while GNOME lays monitors out in physical pixels, so pointer steps are not "
                "exact there. Switch on fractional scaling (the logical layout) or use scale 1.";
      return {};
    }
  }
  // The monitors whose top-left corner has no monitor beside it on the left or above.
  std::vector<const Monitor*> sinks;
  for (const Monitor& m : monitors) {
    const ScreenRect& r = m.rect;
    // With equal monitors at x 0 and x 1920, (1919, 0) lies on the first, so only the first is
    // kept.
    if (!monitor_at(monitors, r.x - 1, r.y) && !monitor_at(monitors, r.x, r.y - 1))
      sinks.push_back(&m);
  }
  if (sinks.size() != 1) {
    why_not =
        "the monitors are arranged so that the pointer cannot be brought to one known "
        "corner (several monitors have nothing on their left or above at their top-left "
        "corner). Line the monitors up at their top edges or their left edges.";
    return {};
  }
  const ScreenPoint corner{sinks.front()->rect.x, sinks.front()->rect.y};
  if (!path_on_monitors(monitors, corner, target)) {
    why_not = "the way from the top-left monitor's corner " + point_text(corner) + " to " +
              point_text(target) +
              " crosses a gap between monitors, where pointer steps are "
              "cut short. Arrange the monitors without gaps.";
    return {};
  }
  std::vector<PointerMove> moves{{-far_away, -far_away}};
  // Crossing n monitors takes at most n - 1 rounds: two monitors give one round, so five moves
  // before the last step.
  for (std::size_t round = 1; round < monitors.size(); ++round) {
    moves.push_back({-1, 0});
    moves.push_back({-far_away, -far_away});
    moves.push_back({0, -1});
    moves.push_back({-far_away, -far_away});
  }
  const PointerMove last{static_cast<double>(target.x - corner.x),
                         static_cast<double>(target.y - corner.y)};
  // A target on the corner itself needs no further step. The list still holds its first move, so
  // an empty result means refusal only.
  if (last.dx != 0 || last.dy != 0) moves.push_back(last);
  return moves;
}

}  // namespace platform::gnome
