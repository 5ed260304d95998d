// The window's playback against the command line's, on what reaches the
// display server: a script of at-pointer steps at pause 0 played by F9 in the
// real window and by `tumblewick play`, in turns on one private Xvfb, each
// press seen through RECORD. The window once made three blocking calls to
// the UI thread per step to highlight its row; it should now play about as
// fast as the command line.
//
//   build-bench/bench/window_play_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::size_t presses(const std::vector<e2e::SeenEvent>& events) {
  return static_cast<std::size_t>(std::count_if(
      events.begin(), events.end(), [](const auto& e) { return e.type == ButtonPress; }));
}

// Clicks per second from the first press seen to the last; 0 when not all
// of them came. `start` begins the playback.
double rate_of(e2e::Observer& observer, std::size_t clicks, const std::function<void()>& start) {
  observer.clear();
  start();
  if (!observer.wait_for([](const auto& events) { return presses(events) >= 1; }, 30s)) return 0.0;
  const double first = seconds_now();
  if (!observer.wait_for([&](const auto& events) { return presses(events) >= clicks; }, 300s))
    return 0.0;
  const double last = seconds_now();
  return static_cast<double>(clicks - 1) / std::max(last - first, 1e-6);
}

void write_script(const fs::path& path, std::size_t clicks) {
  std::ofstream out(path);
  out << "[\n";
  for (std::size_t i = 0; i < clicks; ++i)
    out << "  {\"x\": 0, \"y\": 0, \"button\": \"Button.left\", \"action_type\": \"Left Click\", "
           "\"delay_before_this_click\": 0, \"at_pointer\": true}"
        << (i + 1 < clicks ? ",\n" : "\n");
  out << "]\n";
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

int main() {
  test::PrivateXvfb xvfb;
  e2e::X11Client client{xvfb.display()};
  e2e::Observer observer{xvfb.display()};
  e2e::Program window{xvfb.display(), "[playback]\npause=0\n"};
  e2e::wait_for_main_window(client);
  const fs::path folder = window.cwd();
  const std::string program = std::string(TUMBLEWICK_BINARY_DIR) + "/tumblewick";

  for (const std::size_t clicks : {std::size_t{2000}, std::size_t{20000}}) {
    const fs::path script = folder / ("at_pointer_" + std::to_string(clicks) + ".json");
    write_script(script, clicks);
    e2e::open_in_window(xvfb.display(), window, script);
    // Best of three for each, taken in turns, so that a busy moment of the
    // shared machine hurts neither alone.
    double from_window = 0.0, from_play = 0.0;
    for (int round = 0; round < 3; ++round) {
      const std::size_t ended = count_of(window.report(), "status Playback finished!");
      from_window = std::max(from_window, rate_of(observer, clicks, [&] { client.tap(XK_F9); }));
      // The window's run is over before the command line's starts.
      test::eventually(
          [&] { return count_of(window.report(), "status Playback finished!") > ended; }, 30s);
      from_play = std::max(
          from_play, rate_of(observer, clicks, [&] {
            const pid_t pid = test::spawn(
                {program, "play", script.string(), "--pause", "0"},
                test::environment_with({"DISPLAY=" + xvfb.display(),
                                        "XDG_CONFIG_HOME=" + (folder / "config").string()}),
                folder.string());
            // Reaped once its clicks have come.
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
          }));
    }
    std::printf("%zu at-pointer steps, pause 0: window (F9) %.0f/s, tumblewick play %.0f/s\n",
                clicks, from_window, from_play);
    std::printf("BENCH|window (F9) over play, %zu at-pointer steps|%.3f|ratio|>=|0.9\n", clicks,
                from_play > 0 ? from_window / from_play : 0.0);
  }
  return 0;
}
