// The Clicker page of the real window: started and stopped by its button and
// by the play hotkey, a count and a duration run out, a picked point and a
// picked area, its fields kept across a restart, and no button left down.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>

#include "e2e_session.h"

namespace {

using namespace e2e;

using Place = std::array<int, 4>;  // x, y, width, height in the window

// The last place the program reported for each name: a page reports its
// places again whenever a field shows or hides.
std::map<std::string, Place> reported_places(const Program& program) {
  std::map<std::string, Place> places;
  std::istringstream lines(program.report());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name;
    Place p{};
    if (words >> kind && kind == "place" && words >> name >> p[0] >> p[1] >> p[2] >> p[3])
      places[name] = p;
  }
  return places;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The number of clicks of the page's n-th closing line ("Done: 5 clicks.").
std::optional<long> done_clicks(const Program& program, std::size_t n) {
  const std::string report = program.report();
  static const std::regex done("status Done: ([0-9,]+) clicks\\.");
  std::size_t seen = 0;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), done);
       it != std::sregex_iterator(); ++it) {
    if (++seen < n) continue;
    std::string digits = (*it)[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stol(digits);
  }
  return std::nullopt;
}

unsigned pointer_buttons(X11Client& client) {
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(client.get(), DefaultRootWindow(client.get()), &root, &child, &x, &y, &wx, &wy,
                &mask);
  return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

std::vector<SeenEvent> presses_of(const std::vector<SeenEvent>& events) {
  std::vector<SeenEvent> presses;
  for (const auto& e : events)
    if (e.type == ButtonPress) presses.push_back(e);
  return presses;
}

std::size_t releases_of(const std::vector<SeenEvent>& events) {
  return static_cast<std::size_t>(std::count_if(
      events.begin(), events.end(), [](const SeenEvent& e) { return e.type == ButtonRelease; }));
}

std::string settings_text(const Program& program) {
  std::ifstream in(program.cwd() / "config" / "tumblewick" / "tumblewick.conf");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's window on the Clicker page, its hotkeys live.
class ClickerUser {
public:
  ClickerUser(X11Client& client, Observer& observer, Program& program, MainWindowPlace window)
      : client_(client), observer_(observer), program_(program), window_(window) {
    if (!eventually([&] { return reported_places(program_).count("clicker_page_button") > 0; },
                    20s))
      throw std::runtime_error("the window reported no Clicker switch");
    if (!eventually([&] { return client_.live_record_contexts(program_.pid()) >= 1; }, 10s))
      throw std::runtime_error("the hotkey listener never went live");
    press("clicker_page_button");
    if (!eventually([&] { return reported_places(program_).count("clicker_start_button") > 0; },
                    10s))
      throw std::runtime_error("the Clicker page never showed: " + program_.report());
  }

  std::pair<int, int> centre(const std::string& name) const {
    const Place p = reported_places(program_).at(name);
    return {window_.x + p[0] + p[2] / 2, window_.y + p[1] + p[3] / 2};
  }
  void press(const std::string& name) {
    const auto [x, y] = centre(name);
    click_at(x, y);
  }
  // A click of the user's, seen whole by the observer before the test goes
  // on: a clear() of its events afterwards cannot leave half of it behind.
  void click_at(int x, int y) {
    client_.click(x, y);
    seen_release_at(x, y);
  }
  void seen_release_at(int x, int y) {
    if (!observer_.wait_for(
            [&](const auto& events) {
              return std::any_of(events.begin(), events.end(), [&](const SeenEvent& e) {
                return e.type == ButtonRelease && e.x == x && e.y == y;
              });
            },
            10s))
      throw std::runtime_error("the observer never saw the user's click");
  }
  // Waits for the n-th end of clicking; its count of clicks.
  long wait_for_end(std::size_t n) {
    std::optional<long> clicks;
    if (!eventually([&] { return (clicks = done_clicks(program_, n)).has_value(); }, 20s))
      throw std::runtime_error("the clicking never ended: " + program_.report());
    return *clicks;
  }
  // A pick's listener is a RECORD context of its own beside the hotkeys'.
  void wait_for_pick_listener(int before) {
    if (!eventually([&] { return client_.live_record_contexts(program_.pid()) > before; }, 10s))
      throw std::runtime_error("the pick never listened");
  }
  int listeners() const { return client_.live_record_contexts(program_.pid()); }

private:
  X11Client& client_;
  Observer& observer_;
  Program& program_;
  MainWindowPlace window_;
};

constexpr const char* AT_A_POINT = "[clicker]\nposition=point\npoint=700,300\n";

TEST(ClickerPage, StartsAndStopsByItsButtonAndByTheHotkey) {
  Session session(std::string(AT_A_POINT) + "interval_ms=50\n");
  ClickerUser user(session.client, session.observer, session.program, session.window);
  Observer& observer = session.observer;
  observer.clear();

  // Start clicks at once, with no countdown: the first click follows the
  // interval's first wait.
  user.press("clicker_start_button");
  ASSERT_TRUE(observer.wait_for(
      [](const auto& events) {
        return std::count_if(events.begin(), events.end(), [](const SeenEvent& e) {
                 return e.type == ButtonPress && e.x == 700 && e.y == 300;
               }) >= 3;
      },
      10s))
      << "the Start button started no clicking";
  // The button now reads Stop; the clicks go on at the point, away from it.
  user.press("clicker_start_button");
  const long by_button = user.wait_for_end(1);
  EXPECT_GE(by_button, 3);

  observer.clear();
  // What the server did after the hotkey went down: the user's click on Stop
  // moved the pointer while the clicker still clicked, and under load the
  // observer may tell the last of that after the clear.
  const unsigned f9 = session.client.keycode(XK_F9);
  const auto after_hotkey = [f9](const std::vector<SeenEvent>& events) {
    const auto tapped = std::find_if(events.begin(), events.end(), [f9](const SeenEvent& e) {
      return e.type == KeyPress && e.detail == f9;
    });
    return tapped == events.end() ? std::vector<SeenEvent>{}
                                  : std::vector<SeenEvent>(std::next(tapped), events.end());
  };
  session.client.tap(XK_F9);
  ASSERT_TRUE(observer.wait_for(
      [&](const auto& events) { return presses_of(after_hotkey(events)).size() >= 3; }, 10s))
      << "the play hotkey started no clicking on the Clicker page";
  session.client.tap(XK_F9);
  const long by_hotkey = user.wait_for_end(2);
  EXPECT_GE(by_hotkey, 3);

  ASSERT_TRUE(eventually([&] { return pointer_buttons(session.client) == 0; }, 5s));
  const auto events = after_hotkey(observer.events());
  for (const auto& press : presses_of(events)) {
    EXPECT_EQ(press.x, 700);
    EXPECT_EQ(press.y, 300);
    EXPECT_EQ(press.detail, 1u);
  }
  EXPECT_EQ(releases_of(events), presses_of(events).size());
  // The hotkey was the clicker's, not the script's Play.
  EXPECT_EQ(session.program.report().find("Starting in 3 seconds"), std::string::npos)
      << session.program.report();
}

// Where the pointer is, started with the mouse: the first clicks land on the
// button that now reads Stop, as they do for a user who has not yet moved
// the pointer away, and do not stop the clicker.
TEST(ClickerPage, ItsOwnClicksOnStopDoNotStopIt) {
  Session session("[clicker]\nrepeat=times\ntimes=5\ninterval_ms=50\n");
  ClickerUser user(session.client, session.observer, session.program, session.window);
  const auto [x, y] = user.centre("clicker_start_button");
  session.observer.clear();
  user.press("clicker_start_button");
  EXPECT_EQ(user.wait_for_end(1), 5) << session.program.report();
  ASSERT_TRUE(
      session.observer.wait_for([](const auto& events) { return releases_of(events) >= 6; }, 10s));
  const auto presses = presses_of(session.observer.events());
  EXPECT_EQ(presses.size(), 6u);  // the user's and the clicker's five
  for (const auto& press : presses) {
    EXPECT_EQ(press.x, x);
    EXPECT_EQ(press.y, y);
  }
}

struct RunOutCase {
  const char* name;
  const char* settings;
  long least;  // clicks
  long most;
};

class ClickerRunsOut : public testing::TestWithParam<RunOutCase> {};

TEST_P(ClickerRunsOut, EndsByItselfWithEveryClickMade) {
  Session session(std::string(AT_A_POINT) + GetParam().settings);
  ClickerUser user(session.client, session.observer, session.program, session.window);
  session.observer.clear();
  session.client.tap(XK_F9);
  const long clicks = user.wait_for_end(1);
  EXPECT_GE(clicks, GetParam().least);
  EXPECT_LE(clicks, GetParam().most);
  // The line counts what the desktop got.
  ASSERT_TRUE(session.observer.wait_for(
      [&](const auto& events) { return releases_of(events) >= static_cast<std::size_t>(clicks); },
      10s));
  const auto events = session.observer.events();
  EXPECT_EQ(static_cast<long>(presses_of(events).size()), clicks);
  EXPECT_EQ(pointer_buttons(session.client), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    CountOrDuration, ClickerRunsOut,
    testing::Values(RunOutCase{"five_times", "repeat=times\ntimes=5\ninterval_ms=20\n", 5, 5},
                    // Ten intervals fit in the second; a busy machine may
                    // drop some, never add one.
                    RunOutCase{"for_a_second", "repeat=duration\nduration_s=1\ninterval_ms=100\n",
                               1, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// A double click is two presses for one click of the count.
TEST(ClickerPage, ADoubleClickIsTwoPresses) {
  Session session(std::string(AT_A_POINT) + "repeat=times\ntimes=2\nclick=double\n");
  ClickerUser user(session.client, session.observer, session.program, session.window);
  session.observer.clear();
  session.client.tap(XK_F9);
  EXPECT_EQ(user.wait_for_end(1), 2);
  ASSERT_TRUE(
      session.observer.wait_for([](const auto& events) { return releases_of(events) >= 4; }, 10s));
  EXPECT_EQ(presses_of(session.observer.events()).size(), 4u);
}

TEST(ClickerPage, AHeldButtonGoesUpAtStop) {
  Session session(std::string(AT_A_POINT) + "click=hold\nhold_ms=600000\nbutton=right\n");
  ClickerUser user(session.client, session.observer, session.program, session.window);
  session.observer.clear();
  session.client.tap(XK_F9);
  ASSERT_TRUE(eventually([&] { return pointer_buttons(session.client) == Button3Mask; }, 10s))
      << "the hold never pressed the right button";
  session.client.tap(XK_F9);
  user.wait_for_end(1);
  EXPECT_EQ(pointer_buttons(session.client), 0u);
  const auto events = session.observer.events();
  ASSERT_EQ(presses_of(events).size(), 1u);
  EXPECT_EQ(presses_of(events)[0].detail, 3u);
  EXPECT_EQ(releases_of(events), 1u);
}

TEST(ClickerPage, PickedPointAndAreaAreClickedAndKeptAcrossARestart) {
  auto session = std::make_unique<Session>(
      "[clicker]\nposition=point\nrepeat=times\ntimes=3\n"
      "interval_ms=20\n");
  std::string saved;
  {
    ClickerUser user(session->client, session->observer, session->program, session->window);
    const int before = user.listeners();
    user.press("clicker_pick_button");
    user.wait_for_pick_listener(before);
    user.click_at(650, 420);
    ASSERT_TRUE(eventually(
        [&] {
          return settings_text(session->program).find("point=\"650,420\"") != std::string::npos;
        },
        10s))
        << settings_text(session->program);
    ASSERT_TRUE(eventually([&] { return user.listeners() == before; }, 10s));
    session->observer.clear();
    session->client.tap(XK_F9);
    EXPECT_EQ(user.wait_for_end(1), 3);
    ASSERT_TRUE(session->observer.wait_for(
        [](const auto& events) { return releases_of(events) >= 3; }, 10s));
    for (const auto& press : presses_of(session->observer.events())) {
      EXPECT_EQ(press.x, 650);
      EXPECT_EQ(press.y, 420);
    }
    saved = settings_text(session->program);
  }
  session->program.end(SIGTERM);

  // A new run with the file the first one left: the same point, the same count.
  Program again(session->xvfb.display(), saved);
  const MainWindowPlace window = wait_for_main_window(session->client);
  ClickerUser user(session->client, session->observer, again, window);
  session->observer.clear();
  session->client.tap(XK_F9);
  EXPECT_EQ(user.wait_for_end(1), 3) << "the saved count was not kept";
  ASSERT_TRUE(
      session->observer.wait_for([](const auto& events) { return releases_of(events) >= 3; }, 10s));
  for (const auto& press : presses_of(session->observer.events())) {
    EXPECT_EQ(press.x, 650) << "the saved point was not kept";
    EXPECT_EQ(press.y, 420);
  }

  // Position: the last choice, a random point in an area, chosen from the
  // list by keys; then the area is dragged.
  user.press("clicker_position");
  session->client.tap(XK_Down);
  session->client.tap(XK_Return);
  ASSERT_TRUE(eventually(
      [&] { return settings_text(again).find("position=area") != std::string::npos; }, 10s))
      << settings_text(again);
  const int before = user.listeners();
  user.press("clicker_pick_button");
  user.wait_for_pick_listener(before);
  session->client.move(600, 300);
  session->client.button(1, true);
  for (int step = 1; step <= 8; ++step) session->client.move(600 + step * 10, 300 + step * 8);
  session->client.button(1, false);
  user.seen_release_at(680, 364);
  ASSERT_TRUE(eventually(
      [&] { return settings_text(again).find("area=\"600,300,680,364\"") != std::string::npos; },
      10s))
      << settings_text(again);
  ASSERT_TRUE(eventually([&] { return user.listeners() == before; }, 10s));

  // The interval typed into its milliseconds field is kept too.
  user.press("clicker_milliseconds_entry");
  session->client.key(XK_Control_L, true);
  session->client.tap(XK_a);
  session->client.key(XK_Control_L, false);
  for (KeySym key : {XK_3, XK_0, XK_Return}) session->client.tap(key);
  ASSERT_TRUE(eventually(
      [&] { return settings_text(again).find("interval_ms=30") != std::string::npos; }, 10s))
      << settings_text(again);

  session->observer.clear();
  session->client.tap(XK_F9);
  EXPECT_EQ(user.wait_for_end(2), 3);
  ASSERT_TRUE(
      session->observer.wait_for([](const auto& events) { return releases_of(events) >= 3; }, 10s));
  const auto presses = presses_of(session->observer.events());
  ASSERT_EQ(presses.size(), 3u);
  for (const auto& press : presses) {
    EXPECT_GE(press.x, 600);
    EXPECT_LE(press.x, 680);
    EXPECT_GE(press.y, 300);
    EXPECT_LE(press.y, 364);
  }
  EXPECT_EQ(pointer_buttons(session->client), 0u);
}

}  // namespace
