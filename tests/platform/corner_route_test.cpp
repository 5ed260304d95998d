// On GNOME the pointer reaches a point by relative steps from a known corner;
// layouts where that cannot be exact are refused, saying why.

#include <gtest/gtest.h>

#include "platform/gnome/corner_route.h"

namespace {

using platform::ScreenPoint;
using platform::gnome::corner_route;
using platform::gnome::far_away;
using platform::gnome::Monitor;
using platform::gnome::PointerMove;

// Where the moves leave the pointer under the rule they rely on: a step
// that would leave every monitor ends in the nearest point of the monitor
// that the pointer is on.
ScreenPoint follow(const std::vector<Monitor>& monitors, ScreenPoint start,
                   const std::vector<PointerMove>& moves) {
  double x = start.x, y = start.y;
  // Finds the monitor under a point. Right and bottom edges are exclusive: with monitors at 0 and
  // 1280, each starting where the other ends, x = 1279 is on the first and x = 1280 on the second.
  auto on = [&](double px, double py) -> const Monitor* {
    for (const Monitor& m : monitors)
      if (px >= m.rect.x && px < m.rect.x + m.rect.width && py >= m.rect.y &&
          py < m.rect.y + m.rect.height)
        return &m;
    return nullptr;
  };
  for (const PointerMove& move : moves) {
    // Looked up before the step, because a blocked step ends on the monitor it started from.
    const Monitor* current = on(x, y);
    double nx = x + move.dx, ny = y + move.dy;
    // Just the end of the step is tested, so one that lands on another monitor is taken whole.
    // Otherwise each axis is clamped to the last pixel: on a 1280x1024 monitor at the origin, a
    // step from (700, 100) to (1500, -50) ends at (1279, 0). A pointer that starts on a monitor is
    // thus still on one after each move.
    if (!on(nx, ny) && current) {
      nx = std::clamp<double>(nx, current->rect.x, current->rect.x + current->rect.width - 1);
      ny = std::clamp<double>(ny, current->rect.y, current->rect.y + current->rect.height - 1);
    }
    x = nx;
    y = ny;
  }
  return {static_cast<int>(x), static_cast<int>(y)};
}

TEST(CornerRoute, EveryStartReachesTheTargetOnLayoutsWithOneKnownCorner) {
  struct Case {
    const char* name;
    std::vector<Monitor> monitors;
    bool scaled_motion;
    std::vector<ScreenPoint> targets;
  };
  // Most targets are corner pixels, where an error of one shows. For the monitor at (-200, 50) of
  // 800x600 the last pixel is (-200 + 800 - 1, 50 + 600 - 1) = (599, 649).
  const Case cases[] = {
      {"one monitor", {{{0, 0, 1280, 1024}}}, true, {{0, 0}, {1279, 1023}, {700, 100}}},
      {"one monitor away from the origin",
       {{{-200, 50, 800, 600}}},
       false,
       {{-200, 50}, {599, 649}}},
      {"side by side, the right one lower",
       {{{0, 0, 1280, 1024}}, {{1280, 200, 800, 600}}},
       true,
       {{1280, 200}, {2079, 799}, {1279, 1023}, {1500, 300}}},
      {"right one first in the list, left one taller",
       {{{1920, 0, 1280, 1024}}, {{0, 0, 1920, 1080}}},
       true,
       {{1920, 0}, {3199, 1023}, {0, 1079}}},
      {"stacked", {{{0, 0, 1920, 1080}}, {{0, 1080, 1920, 1080}}}, true, {{0, 2159}, {1919, 1080}}},
      {"three in a row",
       {{{0, 0, 1000, 800}}, {{1000, 0, 1000, 800}}, {{2000, 0, 1000, 800}}},
       true,
       {{2999, 799}, {1000, 0}}},
      {"scaled, in the logical layout", {{{0, 0, 1440, 900}, 2.0}}, false, {{1439, 899}}},
  };
  for (const Case& c : cases) {
    for (ScreenPoint target : c.targets) {
      SCOPED_TRACE(std::string(c.name) + " to (" + std::to_string(target.x) + ", " +
                   std::to_string(target.y) + ")");
      std::string why_not;
      const auto moves = corner_route(c.monitors, c.scaled_motion, target, why_not);
      // Stops the test here, since front() on an empty vector is undefined.
      ASSERT_FALSE(moves.empty()) << why_not;
      // The route opens with a long push up and to the left, which is what makes its end
      // independent of the start.
      EXPECT_EQ(moves.front(), (PointerMove{-far_away, -far_away}));
      // Wherever the pointer starts: every monitor's corners and middle.
      for (const Monitor& m : c.monitors) {
        const auto& r = m.rect;
        // The route is computed once, without a start, so the same moves must lead from all five
        // points of each monitor to the target.
        for (ScreenPoint start : {ScreenPoint{r.x, r.y}, ScreenPoint{r.x + r.width - 1, r.y},
                                  ScreenPoint{r.x, r.y + r.height - 1},
                                  ScreenPoint{r.x + r.width - 1, r.y + r.height - 1},
                                  ScreenPoint{r.x + r.width / 2, r.y + r.height / 2}})
          EXPECT_EQ(follow(c.monitors, start, moves), target)
              << "from (" << start.x << ", " << start.y << ")";
      }
    }
  }
}

TEST(CornerRoute, LayoutsWhereStepsCannotBeExactAreRefusedSayingWhy) {
  struct Case {
    const char* name;
    std::vector<Monitor> monitors;
    bool scaled_motion;
    ScreenPoint target;
    const char* says;
  };
  // (1280, 5) is one column past a monitor 1280 wide. With two corners, a push up and left can end
  // at (0, 300) on the left monitor or stay at (1280, 0) on the right one, as nothing lies beside
  // that point. In the last row, the right-hand monitors leave y 200 to 799 empty between them.
  // Scale 2 is refused just with scaled_motion true; the table above accepts it with false.
  const Case cases[] = {
      {"no monitor", {}, false, {0, 0}, "no monitor"},
      {"off every monitor", {{{0, 0, 1280, 1024}}}, false, {1280, 5}, "outside every monitor"},
      {"scaled in the physical layout", {{{0, 0, 2880, 1800}, 2.0}}, true, {5, 5}, "scaled by 2"},
      {"two corners that nothing borders",
       {{{0, 300, 1280, 1024}}, {{1280, 0, 800, 600}}},
       false,
       {5, 305},
       "one known corner"},
      {"a gap on the way",
       {{{0, 0, 1000, 1000}}, {{1000, 0, 1000, 200}}, {{1000, 800, 1000, 200}}},
       false,
       {1500, 900},
       "gap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why_not;
    // An empty route means refusal, and why_not then carries the reason; it is matched by a
    // fragment, so the rest of the wording is free.
    EXPECT_TRUE(corner_route(c.monitors, c.scaled_motion, c.target, why_not).empty());
    EXPECT_NE(why_not.find(c.says), std::string::npos) << why_not;
  }
}

}  // namespace
