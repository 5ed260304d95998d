// A Type of 1,000 characters, measured on what lands: from the injector's
// type_text to the last character in a native Qt window, whole and in order,
// on a private Xvfb and on a headless sway. On the X server the peer,
// `xdotool type --delay 0`, types the same text into the same window in the
// same run.
//
//   build-bench/bench/type_bench [runs]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/injected_actions.h"
#include "../tests/support/private_xvfb.h"
#include "../tests/support/work_folder.h"
#include "../tests/wayland/headless_sway.h"
#include "platform/input.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? -1.0 : samples[samples.size() / 2];
}

// Seconds from `type` to the whole text in the window's log, or -1 when it
// did not land whole and in order: the log stopped growing for 2 s first.
template <typename Type>
double landed_in(const wayland_test::NativeWindow& window, const std::string& text, Type type) {
  const std::size_t start = window.output().size();
  const std::string logged = test::as_logged(text);
  const auto begun = Clock::now();
  type();
  std::string typed;
  auto changed = Clock::now();
  test::eventually(
      [&] {
        const std::string now = test::typed_into(window.output().substr(start));
        if (now != typed) changed = Clock::now();
        typed = now;
        return typed.size() >= logged.size() || Clock::now() - changed > 2s;
      },
      120s);
  const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
  if (typed != logged) {
    std::printf("  a text did not land whole and in order (%zu of %zu bytes)\n", typed.size(),
                logged.size());
    return -1.0;
  }
  return seconds;
}

std::unique_ptr<platform::InputBackend> backend_on(const char* variable, const std::string& value) {
  setenv(variable, value.c_str(), 1);
  auto backend = platform::make_input_backend();
  unsetenv(variable);
  return backend;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::string text = test::thousand_characters();
  test::WorkFolder work("tumblewick-type-bench", test::WorkFolder::Enter::no);

  // The peer's figure: xdotool does not land the text above whole.
  std::string ascii;
  while (ascii.size() < 1000)
    ascii += "The quick brown fox jumps over the lazy dog; 0123456789 (a+b)*c=d ~`|<>? ";
  ascii.resize(1000);
  double ours_x11 = -1.0, ascii_x11 = -1.0, xdotool = -1.0;
  {
    test::PrivateXvfb xvfb;
    const std::string display = xvfb.display();
    wayland_test::NativeWindow window(
        test::environment_with({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display}, {"WAYLAND_DISPLAY"}),
        work.path());
    if (!window.ready()) {
      std::fprintf(stderr, "the window did not come up on the X server\n");
      return 1;
    }
    unsetenv("WAYLAND_DISPLAY");
    auto backend = backend_on("DISPLAY", display);
    auto xdotool_type = [&](const std::string& typed) {
      return [&display, typed] {
        const pid_t pid = test::spawn({"xdotool", "type", "--delay", "0", "--", typed},
                                      test::environment_with({"DISPLAY=" + display}));
        waitpid(pid, nullptr, 0);
      };
    };
    std::vector<double> ours, ours_ascii, peer_ascii;
    for (int i = 0; i < runs; ++i) {
      ours.push_back(landed_in(window, text, [&] { backend->injector().type_text(text); }));
      ours_ascii.push_back(landed_in(window, ascii, [&] { backend->injector().type_text(ascii); }));
      peer_ascii.push_back(landed_in(window, ascii, xdotool_type(ascii)));
    }
    // xdotool lends one keycode to each character the layout lacks and gives
    // it back at once: the window may read the map too late.
    const double peer_mixed = landed_in(window, text, xdotool_type(text));
    auto whole = [](const std::vector<double>& samples) {
      return std::find(samples.begin(), samples.end(), -1.0) == samples.end() ? median(samples)
                                                                              : -1.0;
    };
    ours_x11 = whole(ours);
    ascii_x11 = whole(ours_ascii);
    xdotool = whole(peer_ascii);
    std::printf(
        "X11, medians of %d (-1: not whole): type_text %.3f s; ASCII only: type_text "
        "%.3f s, xdotool type %.3f s; xdotool, the text with non-ASCII: %.3f s\n",
        runs, ours_x11, ascii_x11, xdotool, peer_mixed);
  }

  double ours_sway = -1.0;
  {
    wayland_test::HeadlessSway sway;
    if (!sway.error().empty()) {
      std::fprintf(stderr, "%s\n", sway.error().c_str());
    } else {
      wayland_test::NativeWindow window(sway, work.path());
      auto backend = backend_on("WAYLAND_DISPLAY", sway.wayland_display());
      if (window.ready() && backend->wayland_native() &&
          test::window_has_keyboard(backend->injector(), [&] { return window.output(); })) {
        std::vector<double> ours;
        for (int i = 0; i < runs; ++i)
          ours.push_back(landed_in(window, text, [&] { backend->injector().type_text(text); }));
        if (std::find(ours.begin(), ours.end(), -1.0) == ours.end()) ours_sway = median(ours);
        std::printf("sway: type_text %.3f s (median of %d)\n", median(ours), runs);
      }
    }
  }

  // A text that did not land shows as a value far past every target.
  auto shown = [](double seconds) { return seconds < 0 ? 1e9 : seconds; };
  std::printf("BENCH|Type 1,000 characters landed whole, X11|%.3f|s|<|1\n", shown(ours_x11));
  std::printf("BENCH|Type 1,000 ASCII characters, X11|%.3f|s|<|1\n", shown(ascii_x11));
  std::printf("BENCH|xdotool type 1,000 ASCII characters, same server|%.3f|s|<|1e12\n",
              shown(xdotool));
  std::printf("BENCH|our ASCII Type over xdotool type's time (at most 1)|%.3f|ratio|<=|1\n",
              ascii_x11 > 0 && xdotool > 0 ? ascii_x11 / xdotool : 1e9);
  std::printf("BENCH|Type 1,000 characters landed whole, sway|%.3f|s|<|1\n", shown(ours_sway));
  return 0;
}
