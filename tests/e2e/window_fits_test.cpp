// The window on screens of several sizes, as a user opens it: every button
// and entry lies on the screen and none covers another.

#include <gtest/gtest.h>

#include <map>

#include "e2e_session.h"

namespace {

using namespace e2e;

// x and y count from the window's top-left corner, so the test scales them and adds the window's
// origin to get screen pixels.
struct Place {
  int x, y, width, height;
};

// The "place NAME X Y W H" lines the program prints with
// TUMBLEWICK_REPORT_WINDOW set, in its own logical pixels.
std::map<std::string, Place> places_in(const std::filesystem::path& report) {
  std::map<std::string, Place> places;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, name;
    Place p{};
    // The chain stops at the first field that is missing or not a number, so other kinds of line
    // and incomplete ones are skipped.
    if (words >> kind && kind == "place" && words >> name >> p.x >> p.y >> p.width >> p.height)
      places[name] = p;
  }
  return places;
}

struct FitCase {
  const char* name;
  int width;
  int height;
  // Kept as text because it goes into the program's environment as it stands; the test parses it
  // for its own arithmetic.
  const char* scale;   // QT_SCALE_FACTOR
  bool designed_size;  // the screen has room for 480 by 830
};

class WindowFits : public testing::TestWithParam<FitCase> {};

TEST_P(WindowFits, EveryButtonAndEntryLiesOnTheScreenAndNoneOverlaps) {
  const FitCase& c = GetParam();
  const std::string screen = std::to_string(c.width) + "x" + std::to_string(c.height) + "x24";
  test::PrivateXvfb xvfb({"-screen", "0", screen});
  X11Client client(xvfb.display());
  const Program program(xvfb.display(), {}, {std::string("QT_SCALE_FACTOR=") + c.scale},
                        {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"});
  const auto report = program.report_path();

  std::map<std::string, Place> places;
  // Each poll reads the whole report again, and the checks below work on the map from the last
  // poll.
  ASSERT_TRUE(eventually(
      [&] {
        places = places_in(report);
        return places.count("play_button") > 0;
      },
      20s))
      << "the program reported no places";
  Window window = 0;
  ASSERT_TRUE(eventually([&] { return (window = client.find_window("Tumblewick")) != 0; }, 10s));
  const auto [left, top] = client.origin(window);
  X11Client::TopLevel frame{};
  for (const auto& shown : client.top_levels())
    if (shown.window == window) frame = shown;

  EXPECT_LE(frame.height, c.height);
  EXPECT_LE(frame.width, c.width);
  const double scale = std::stod(c.scale);
  // At 1.5 the designed height would be 1245 pixels, more than the 1080 there are, so such cases
  // only have to fit the screen.
  if (c.designed_size) {
    EXPECT_EQ(frame.width, static_cast<int>(480 * scale));
    EXPECT_EQ(frame.height, static_cast<int>(830 * scale));
  }

  // The loops below see only what was reported, so a missing widget would go unnoticed without
  // this list.
  for (const char* name :
       {"record_button", "pick_button", "pick_area_button", "edit_button", "delete_button",
        "repeat_entry", "deviation_checkbox", "random_delay_checkbox", "random_breaks_checkbox",
        "record_keys_checkbox", "play_button", "save_button", "load_button"})
    EXPECT_EQ(places.count(name), 1u) << name << " was not reported";
  for (const auto& [name, p] : places) {
    const int x0 = left + static_cast<int>(p.x * scale);
    const int y0 = top + static_cast<int>(p.y * scale);
    // The far edge is scaled as one sum, so it is cut to a whole pixel once: x 11 and width 11 at
    // 1.5 give 33, not 16 + 16 = 32.
    const int x1 = left + static_cast<int>((p.x + p.width) * scale);
    const int y1 = top + static_cast<int>((p.y + p.height) * scale);
    EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= c.width && y1 <= c.height)
        << name << " lies at " << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
  for (auto a = places.begin(); a != places.end(); ++a) {
    // Starting after a compares each pair once and no widget with itself.
    for (auto b = std::next(a); b != places.end(); ++b) {
      const Place& p = a->second;
      const Place& q = b->second;
      // Logical pixels are enough here, as both places share one scale. Touching edges count as
      // apart: x 10 with width 20 ends at 30, where a neighbour may begin.
      const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                         q.y + q.height <= p.y;
      EXPECT_TRUE(apart) << a->first << " overlaps " << b->first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFits,
                         testing::Values(FitCase{"Laptop1366x768", 1366, 768, "1", false},
                                         FitCase{"Small1280x720", 1280, 720, "1", false},
                                         FitCase{"FullHdAtOneAndAHalf", 1920, 1080, "1.5", false},
                                         FitCase{"Tall1280x1024", 1280, 1024, "1", true}),
                         [](const testing::TestParamInfo<FitCase>& info) {
                           // GoogleTest makes this part of the test's name, so each case name must
                           // be unique and free of spaces and punctuation.
                           return info.param.name;
                         });

}  // namespace
