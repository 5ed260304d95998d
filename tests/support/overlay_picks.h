#pragma once
// Picks through the program's own overlay on a Wayland compositor, made with
// a user's pointer of the test's own. A Wayland client never learns where its
// window is, so the program, run with TUMBLEWICK_REPORT_WINDOW set, reports
// where its buttons lie in the window ("place NAME X Y W H") and where the
// pointer is over each of its windows ("pointer WINDOW X Y"): with the
// pointer at a known point of the desktop, that places the window.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "steps/script_file.h"
#include "support/poll.h"

namespace test {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The pointer of the test's user: the left button only.
class UserPointer {
public:
  virtual ~UserPointer() = default;
  virtual void move(Point to) = 0;
  virtual void press() = 0;
  virtual void release() = 0;
  void click(Point at) {
    move(at);
    press();
    release();
  }
};

// What the program reported with TUMBLEWICK_REPORT_WINDOW set.
struct ProgramReport {
  struct Place {
    int x, y, width, height;
  };
  struct PointerSeen {
    std::string window;
    Point at;
  };
  std::map<std::string, Place> places;
  std::vector<PointerSeen> pointer;
  std::vector<std::string> statuses;

  explicit ProgramReport(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string kind, name;
      words >> kind;
      if (kind == "place") {
        Place p{};
        if (words >> name >> p.x >> p.y >> p.width >> p.height) places[name] = p;
      } else if (kind == "pointer") {
        PointerSeen seen;
        if (words >> seen.window >> seen.at.x >> seen.at.y) pointer.push_back(seen);
      } else if (kind == "status") {
        statuses.push_back(line.substr(7));
      }
    }
  }
  std::size_t pointer_over(const std::string& window) const {
    std::size_t count = 0;
    for (const auto& seen : pointer) count += seen.window == window;
    return count;
  }
  std::optional<Point> last_pointer_over(const std::string& window) const {
    for (auto seen = pointer.rbegin(); seen != pointer.rend(); ++seen)
      if (seen->window == window) return seen->at;
    return std::nullopt;
  }
};

// The picks the tests make, each after the one before, in the logical pixels
// of a 1280x1024 output at (0, 0): the step each one adds, as x, y and, for an
// area, x0, y0, x1, y1.
struct PickCase {
  const char* what;
  const char* button;  // the object name of the button that starts it
  Point from;          // the press
  Point to;            // the release, after one move there
  std::vector<std::int64_t> saved;
};

inline const PickCase pick_cases[] = {
    {"a point", "pick_button", {900, 700}, {900, 700}, {900, 700}},
    {"the bottom-right corner", "pick_button", {1279, 1023}, {1279, 1023}, {1279, 1023}},
    {"the top-left corner", "pick_button", {0, 0}, {0, 0}, {0, 0}},
    {"an area dragged down-right",
     "pick_area_button",
     {200, 300},
     {601, 500},
     {400, 400, 200, 300, 601, 500}},
    {"an area dragged up-left",
     "pick_area_button",
     {1270, 1000},
     {30, 41},
     {650, 520, 30, 41, 1270, 1000}},
};

// The point of a step and, for an area step, its corners.
inline std::vector<std::int64_t> picked_values(const steps::ClickStep& step) {
  std::vector<std::int64_t> values;
  for (const char* key : {"x", "y"})
    if (const auto* v = step.find(key); v && v->is_int()) values.push_back(v->as_int());
  if (const auto* area = step.find("area"); area && area->is_object())
    for (const char* key : {"x0", "y0", "x1", "y1"})
      if (const auto* v = area->as_object().find(key); v && v->is_int())
        values.push_back(v->as_int());
  return values;
}

// The program's window, driven by the user's pointer.
class PickingUser {
public:
  // `output` reads the program's standard output; `script` is its working
  // script file.
  PickingUser(UserPointer& pointer, std::function<std::string()> output,
              std::filesystem::path script)
      : pointer_(pointer), output_(std::move(output)), script_(std::move(script)) {}

  ProgramReport report() const { return ProgramReport(output_()); }

  // Finds the window's top-left corner on the desktop: the pointer goes to
  // points of the output until one of them is over the window, whose report
  // of it then places the window. False when the window never reported it.
  bool find_window() {
    using namespace std::chrono_literals;
    if (!eventually([&] { return report().places.count("pick_button") > 0; }, 30s)) return false;
    // The window is smaller than half the output each way.
    for (const Point probe : {Point{640, 512}, Point{320, 512}, Point{960, 512}, Point{320, 256},
                              Point{960, 256}, Point{320, 768}, Point{960, 768}}) {
      for (int attempt = 0; attempt < 3; ++attempt) {
        // A second point a little further on tells this probe's report from
        // one that was on its way before it.
        const std::size_t before = report().pointer_over("window");
        pointer_.move(probe);
        if (!eventually([&] { return report().pointer_over("window") > before; }, 2s)) break;
        const Point seen = *report().last_pointer_over("window");
        const Point next{probe.x + 3, probe.y + 2};
        pointer_.move(next);
        if (eventually(
                [&] {
                  return report().last_pointer_over("window") == Point{seen.x + 3, seen.y + 2};
                },
                2s)) {
          origin_ = Point{probe.x - seen.x, probe.y - seen.y};
          return true;
        }
      }
    }
    return false;
  }

  // Where a named button or entry of the window is, in the middle.
  Point centre_of(const std::string& name) const {
    const auto places = report().places;
    const auto place = places.find(name);
    if (place == places.end()) return origin_;
    const ProgramReport::Place& p = place->second;
    return {origin_.x + p.x + p.width / 2, origin_.y + p.y + p.height / 2};
  }

  // The steps in the working script file.
  std::vector<std::vector<std::int64_t>> saved_steps() const {
    std::vector<std::vector<std::int64_t>> saved;
    const steps::ScriptRead read = steps::read_script_file(script_.string());
    if (read.ok())
      for (const auto& step : *read.steps) saved.push_back(picked_values(*step));
    return saved;
  }

  // Presses the case's button, waits for the overlay to take the pointer,
  // and makes the click or drag on it; whether a step was added.
  bool pick(const PickCase& pick) {
    using namespace std::chrono_literals;
    const std::size_t steps_before = saved_steps().size();
    // The button of the pick before comes back a moment after its step is
    // saved: a press on it while still disabled does nothing, and a press
    // that starts the pick says so in the status line ("Click anywhere ...",
    // "Click and drag ...").
    auto starts = [&] {
      std::size_t count = 0;
      for (const std::string& status : report().statuses) count += status.rfind("Click ", 0) == 0;
      return count;
    };
    const std::size_t starts_before = starts();
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
      pointer_.click(centre_of(pick.button));
      started = eventually([&] { return starts() > starts_before; }, 5s);
    }
    if (!started) return false;
    // The overlay comes up in the compositor's own time, and may be on its
    // way in for a while (an opening effect), taking the pointer off its
    // place: the pointer goes to and fro until the overlay reports it at both
    // points, in the output's pixels.
    const Point aside{pick.from.x == 0 ? 1 : pick.from.x - 1, pick.from.y};
    auto reported_at = [&](Point at) {
      pointer_.move(at);
      return eventually([&] { return report().last_pointer_over("pick_overlay") == at; }, 500ms);
    };
    if (!eventually([&] { return reported_at(aside) && reported_at(pick.from); }, 20s))
      return false;
    pointer_.press();
    if (!(pick.to == pick.from)) pointer_.move(pick.to);
    pointer_.release();
    return eventually([&] { return saved_steps().size() > steps_before; }, 20s);
  }

private:
  UserPointer& pointer_;
  std::function<std::string()> output_;
  std::filesystem::path script_;
  Point origin_;
};

// Makes every pick of the table in turn; each must add its step, and the
// steps before it must stay as they were. `context` is printed on a failure.
inline void every_pick_adds_its_step(PickingUser& user,
                                     const std::function<std::string()>& context) {
  std::vector<std::vector<std::int64_t>> expected;
  for (const PickCase& pick : pick_cases) {
    SCOPED_TRACE(pick.what);
    ASSERT_TRUE(user.pick(pick)) << context();
    expected.push_back(pick.saved);
    EXPECT_EQ(user.saved_steps(), expected) << context();
  }
}

// A playback of the picked steps clicks each point where it was picked and
// each area inside it: `clicked` holds where the playback's clicks landed, in
// order.
inline void playback_clicks_where_picked(const std::vector<Point>& clicked) {
  ASSERT_EQ(clicked.size(), std::size(pick_cases));
  for (std::size_t i = 0; i < clicked.size(); ++i) {
    SCOPED_TRACE(pick_cases[i].what);
    const std::vector<std::int64_t>& saved = pick_cases[i].saved;
    if (saved.size() == 2) {
      EXPECT_EQ(clicked[i], (Point{int(saved[0]), int(saved[1])}));
      continue;
    }
    EXPECT_GE(clicked[i].x, saved[2]);
    EXPECT_GE(clicked[i].y, saved[3]);
    EXPECT_LE(clicked[i].x, saved[4]);
    EXPECT_LE(clicked[i].y, saved[5]);
  }
}

}  // namespace test
