// Where playback through the desktop portal starts each pointer move from:
// the desktop's top-left corner, which is exact only when a monitor has its
// own top-left corner there.

#include <gtest/gtest.h>

#include "platform/portal/portal_injector.h"

namespace {

using platform::ScreenPoint;
using platform::ScreenRect;

TEST(PortalCorner, TheOriginIsTheDesktopsTopLeftWhenAMonitorSitsThere) {
  struct Case {
    const char* layout;
    std::vector<ScreenRect> monitors;
    // Empty when the layout must be refused.
    std::optional<ScreenPoint> origin;
  };
  // In "tops not lined up" the smallest left is 0, from the first monitor, and the smallest top is
  // 0, from the second. The desktop's corner is then (0, 0), but the monitors start at (0, 100)
  // and (1280, 0), so there is no origin.
  const Case cases[] = {
      {"one monitor at (0, 0)", {{0, 0, 1280, 1024}}, ScreenPoint{0, 0}},
      {"second monitor right", {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, ScreenPoint{0, 0}},
      {"primary listed second", {{1920, 200, 1280, 1024}, {0, 0, 1920, 1080}}, ScreenPoint{0, 0}},
      {"monitor left of zero", {{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}}, ScreenPoint{-1280, 0}},
      {"tops not lined up", {{0, 100, 1280, 1024}, {1280, 0, 1920, 1080}}, std::nullopt},
      {"lefts not lined up", {{100, 0, 1280, 1024}, {0, 1024, 1920, 1080}}, std::nullopt},
      {"no monitor", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // New for each row, so a reason left by a refused layout cannot fail the next one.
    std::string why_not;
    EXPECT_EQ(platform::portal::corner_origin(c.monitors, why_not), c.origin);
    EXPECT_EQ(why_not.empty(), c.origin.has_value()) << why_not;
  }
}

TEST(PortalCorner, ARefusedLayoutSaysWhichCornerIsMissing) {
  std::string why_not;
  platform::portal::corner_origin({{0, 100, 1280, 1024}, {1280, 0, 1920, 1080}}, why_not);
  // The reason names the computed corner, which is neither monitor's own.
  EXPECT_NE(why_not.find("(0, 0)"), std::string::npos) << why_not;
  EXPECT_NE(why_not.find("no monitor has its top-left corner there"), std::string::npos) << why_not;
}

}  // namespace
