#include "app/command_line.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/console_window.h"
#include "app/settings_file.h"
#include "capture/recording.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "playback/click_performer.h"
#include "playback/playback.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "steps/number_text.h"
#include "steps/script_file.h"

#ifndef TUMBLEWICK_VERSION
#define TUMBLEWICK_VERSION "0.0.0"
#endif

namespace app {
namespace {

constexpr const char* usage_text =
    "Usage:\n"
    "  tumblewick                      open the window\n"
    "  tumblewick play FILE [--repeat N] [--random-deviation] [--random-delay] [--random-breaks]\n"
    "                       [--stop-on-mouse-move]\n"
    "                                  play a script file; F9, Ctrl+C or SIGTERM stop it\n"
    "  tumblewick record FILE          record clicks until F6, Ctrl+C or SIGTERM, then write FILE\n"
    "  tumblewick check FILE           list every step that would stop or spoil a playback\n"
    "  tumblewick preview FILE         show where every step would click; Esc, a key or a click closes it\n"
    "  tumblewick --help | --version\n"
    "\n"
    "--repeat N: the number of runs (default 1); 0 plays until stopped.\n"
    "--stop-on-mouse-move: stop when the mouse is moved by hand (also stop_on_mouse_move=true\n"
    "                      in group [playback] of the settings file).\n"
    "Exit status: 0 done, 1 the playback stopped on an error (check: it would), 2 usage or file error,\n"
    "130 interrupted by Ctrl+C, 143 ended by SIGTERM.\n";

void say(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

int usage_error(const std::string& message) {
  say("tumblewick: " + message);
  say("Try 'tumblewick --help'.");
  return EXIT_USAGE;
}

struct PlayOptions {
  std::string file;
  ConsoleSettings settings;
  bool stop_on_mouse_move = false;
};

// SIGINT and SIGTERM become stop requests: every thread blocks them (the mask
// is set before any thread starts, and threads inherit it) and one thread
// waits for them, so that a stop takes the usual way out (the playback ends at
// its next check, the recording is written) and keys are released before the
// process ends. The fatal signals keep the input backend's key release.
class StopSignals {
public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
  }
  // Starts the waiting thread; `on_signal` runs on it for the first signal.
  void watch(std::function<void()> on_signal) {
    std::thread([this, on_signal = std::move(on_signal)] {
      int signal_number = 0;
      if (sigwait(&set_, &signal_number) != 0) return;
      received_.store(signal_number);
      on_signal();
    }).detach();
  }
  int received() const { return received_.load(); }

private:
  sigset_t set_;
  std::atomic<int> received_{0};
};

int interrupted_status(int signal_number) {
  return signal_number == SIGTERM ? EXIT_TERMINATED : EXIT_INTERRUPT;
}

struct Services {
  explicit Services(platform::InputBackend& input, ConsoleSettings settings)
      : window(std::move(settings)), random(platform::make_random()) {
    auto& s = platform::services();
    s.ui = &ui;
    s.window = &window;
    s.input = &input;
    s.clock = &platform::real_clock();
    s.random = random.get();
  }
  platform::ThreadUi ui;
  ConsoleWindow window;
  std::unique_ptr<platform::Random> random;
};

std::unique_ptr<platform::Listener> listen_for(platform::InputBackend& input, platform::Key key,
                                               std::function<void()> action) {
  try {
    return input.listen_hotkeys({platform::Hotkey{key, std::move(action)}});
  } catch (const platform::InputError& e) {
    say(std::string("tumblewick: the hotkey will not work: ") + e.what());
    return nullptr;
  }
}

int play(const PlayOptions& options, platform::InputBackend& input) {
  StopSignals signals;
  if (!load_into_list(options.file)) return EXIT_USAGE;
  if (const auto reason = input.unavailable_reason(); !reason.empty()) {
    say("tumblewick: " + reason);
    return EXIT_FAILED;
  }
  Services services(input, options.settings);
  playback::set_stop_on_mouse_move(options.stop_on_mouse_move || stop_on_mouse_move_setting());
  // F9 and the signals are stop requests, as Stop is in the window.
  auto hotkeys = listen_for(input, platform::Key::f9, [] { steps::is_playing = false; });
  signals.watch([] { steps::is_playing = false; });

  services.ui.call([] { playback::play_button_clicked(); });
  if (services.window.warning_count() > 0) return EXIT_FAILED;
  while (!playback::wait_until_idle(0.1)) {
  }
  input.injector().release_held_keys();
  if (signals.received()) return interrupted_status(signals.received());
  const std::string status = services.window.status_text();
  return status.rfind("Playback stopped due to an error", 0) == 0 ? EXIT_FAILED : EXIT_DONE;
}

int record(const std::string& file, platform::InputBackend& input) {
  StopSignals signals;
  if (const auto reason = input.unavailable_reason(); !reason.empty()) {
    say("tumblewick: " + reason);
    return EXIT_FAILED;
  }
  Services services(input, ConsoleSettings{});
  // The recording's stop writes the working script; here that is FILE, so a
  // stop by F6, Ctrl+C or SIGTERM writes it the same crash-safe way.
  steps::set_working_script_path(file);
  std::atomic<bool> stop_requested{false};
  auto hotkeys = listen_for(input, platform::Key::f6, [&] { stop_requested = true; });
  signals.watch([&] { stop_requested = true; });

  capture::start_recording();
  say("Recording to " + file + ": press F6 or Ctrl+C to stop.");
  while (!stop_requested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  capture::stop_recording(false);

  const auto count = steps::step_count();
  const bool saved = services.window.status_text().rfind("Stopped.", 0) == 0 &&
                     services.window.notice_count() == 0;
  if (!saved) return EXIT_FAILED;
  std::printf("%zu\n", count);
  std::fflush(stdout);
  if (signals.received()) return interrupted_status(signals.received());
  return EXIT_DONE;
}

std::optional<PlayOptions> parse_play(const std::vector<std::string_view>& args, std::string& error) {
  PlayOptions options;
  std::optional<std::string> file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--random-deviation") {
      options.settings.deviation = true;
    } else if (arg == "--random-delay") {
      options.settings.random_delay = true;
    } else if (arg == "--random-breaks") {
      options.settings.random_breaks = true;
    } else if (arg == "--stop-on-mouse-move") {
      options.stop_on_mouse_move = true;
    } else if (arg == "--repeat" || arg.rfind("--repeat=", 0) == 0) {
      std::string_view value;
      if (arg == "--repeat") {
        if (i + 1 == args.size()) {
          error = "--repeat needs a number";
          return std::nullopt;
        }
        value = args[++i];
      } else {
        value = arg.substr(9);
      }
      if (!steps::parse_whole_number(value)) {
        error = "--repeat must be a whole number, not '" + std::string(value) + "'";
        return std::nullopt;
      }
      options.settings.repeat_text = std::string(value);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    } else if (!file) {
      file = std::string(arg);
    } else {
      error = "play takes one file";
      return std::nullopt;
    }
  }
  if (!file) {
    error = "play needs a script file";
    return std::nullopt;
  }
  options.file = *file;
  return options;
}

}  // namespace

// Loads a script file into the step list, or says why not.
bool load_into_list(const std::string& path) {
  steps::ScriptRead read = steps::read_script_file(path);
  if (!read.ok()) {
    say("tumblewick: cannot read " + path + ": " + read.reason);
    return false;
  }
  steps::replace_list(std::move(read.steps));
  return true;
}

int run_command_line(int argc, char** argv, platform::InputBackend& input) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::string_view command = args.front();
  if (command == "--help" || command == "-h") {
    if (args.size() != 1) return usage_error("--help takes no arguments");
    std::fputs(usage_text, stdout);
    return EXIT_DONE;
  }
  if (command == "--version") {
    if (args.size() != 1) return usage_error("--version takes no arguments");
    std::puts("tumblewick " TUMBLEWICK_VERSION);
    return EXIT_DONE;
  }
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (command == "play") {
    std::string error;
    const auto options = parse_play(rest, error);
    if (!options) return usage_error(error);
    return play(*options, input);
  }
  if (command == "check" || command == "preview") {
    if (rest.size() != 1 || (rest[0].size() > 1 && rest[0][0] == '-'))
      return usage_error(std::string(command) + " takes one file");
    const std::string file(rest[0]);
    return command == "check" ? check_script(file, input) : preview_script(file, argc, argv, input);
  }
  if (command == "record") {
    if (rest.size() != 1 || (rest[0].size() > 1 && rest[0][0] == '-'))
      return usage_error("record takes one file");
    return record(std::string(rest[0]), input);
  }
  return usage_error("unknown command '" + std::string(command) + "'");
}

}  // namespace app
