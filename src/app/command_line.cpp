#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/console_window.h"
#include "app/instances.h"
#include "app/kept_grant.h"
#include "app/settings.h"
#include "capture/recording.h"
#include "platform/clock.h"
#include "platform/display_server.h"
#include "platform/input.h"
#include "platform/input_lost.h"
#include "platform/services.h"
#include "platform/stop_signals.h"
#include "platform/thread_ui.h"
#include "playback/click_performer.h"
#include "playback/clicker.h"
#include "playback/playback.h"
#include "playback/step_check.h"
#include "steps/activity.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/step_list.h"

#ifndef TUMBLEWICK_VERSION
#define TUMBLEWICK_VERSION "0.0.0"
#endif

namespace app {
namespace {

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
  std::optional<platform::KeyCombination> stop_key;  // --stop-key; else the saved hotkey
  std::optional<double> pause;                       // --pause; else the settings file's
  std::optional<double> speed;                       // --speed; else the settings file's
};

// The settings file, read once for the run; what it held that cannot be used
// is said on standard error, and the defaults stand in for it.
std::unique_ptr<SettingsStore> read_settings() {
  auto store = std::make_unique<SettingsStore>();
  if (!store->problem().empty()) say("tumblewick: " + store->problem());
  return store;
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

// The desktop's grant of remote control lasts to the next run: the thread
// that starts the session keeps the new token, and a write that fails says
// so. A file that held what could not be used stays as it is.
void keep_grant_in(platform::InputBackend& input, SettingsStore& settings) {
  input.keep_grant(kept_grant(settings, input.wayland_native(),
                              [](const std::string& failure) { say("tumblewick: " + failure); }));
}

std::unique_ptr<platform::Listener> listen_for(platform::InputBackend& input,
                                               const platform::KeyCombination& key,
                                               std::function<void()> action) {
  try {
    return input.listen_hotkeys({platform::Hotkey{key, std::move(action)}});
  } catch (const platform::InputError& e) {
    say(std::string("tumblewick: the hotkey will not work: ") + e.what());
    return nullptr;
  }
}

int play(const PlayOptions& options, platform::InputBackend& input) {
  // F9 and the signals are stop requests, as Stop is in the window.
  platform::StopSignals stop_signals;
  // A run cut short says so, and by what, in place of "Playback finished!".
  stop_signals.on_signal([](int signal_number) {
    playback::request_stop(signal_number == SIGTERM ? "Stopped: SIGTERM received."
                                                    : "Stopped: SIGINT received.");
  });
  if (!load_into_list(options.file)) return EXIT_USAGE;
  if (const auto reason = input.unavailable_reason(); !reason.empty()) {
    say("tumblewick: " + reason);
    return EXIT_FAILED;
  }
  const auto settings = read_settings();
  // The play hotkey (or the key given for this run) and the signals are stop
  // requests, as Stop is in the window.
  const auto stop_key = options.stop_key.value_or(settings->values().play_hotkey);
  ConsoleSettings console = options.settings;
  console.stop_keys = platform::combination_text(stop_key) + " or Ctrl+C";
  Services services(input, console);
  playback::set_stop_on_mouse_move(options.stop_on_mouse_move ||
                                   settings->values().stop_on_mouse_move);
  playback::set_pause(options.pause.value_or(settings->values().pause.seconds));
  playback::set_speed(options.speed.value_or(settings->values().speed.factor));
  keep_grant_in(input, *settings);
  // Where the pointer cannot be read the option cannot work: say so rather
  // than leave the user relying on it.
  if (playback::stop_on_mouse_move() && !input.injector().pointer_position())
    say("tumblewick: this session does not tell where the pointer is, so moving the mouse "
        "will not stop the playback; use " +
        platform::combination_text(stop_key) + ", Ctrl+C or SIGTERM");
  // A window of this session leaves the key to this run while it lasts.
  const auto window_hold = hold_in_window(stop_key);
  auto hotkeys = listen_for(
      input, stop_key, [shown = "Stopped: " + platform::combination_text(stop_key) + " pressed."] {
        playback::request_stop(shown);
      });

  services.ui.call([] { playback::play_button_clicked(); });
  if (services.window.warning_count() > 0) return EXIT_FAILED;
  while (!playback::wait_until_idle(0.1)) {
  }
  input.injector().release_held_keys();
  if (stop_signals.received()) return platform::interrupted_status(stop_signals.received());
  return playback::last_outcome().end == playback::PlaybackEnd::failed ? EXIT_FAILED : EXIT_DONE;
}

// Where the clicks of a recording go when its file could not be written at
// the stop (the folder became read-only, the disk filled up):
// $XDG_STATE_HOME/tumblewick/unsaved-YYYYMMDD-HHMMSS.json.
std::string unsaved_recording_path() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.local/state";
  const QString start = base + "/tumblewick/unsaved-" +
                        QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  QString path = start + ".json";
  for (int n = 2; QFileInfo::exists(path); ++n) path = start + "-" + QString::number(n) + ".json";
  return path.toStdString();
}

void keep_unsaved_recording(std::size_t count) {
  const std::string kept = unsaved_recording_path();
  QDir().mkpath(QFileInfo(QString::fromStdString(kept)).absolutePath());
  const std::string clicks = steps::whole_number_text(static_cast<std::int64_t>(count)) + " clicks";
  if (const std::string why = steps::write_list_to(kept); !why.empty())
    say("tumblewick: the " + clicks + " could not be kept in " + kept + " either: " + why);
  else
    say("tumblewick: the " + clicks + " are kept in " + kept);
}

int record(const std::string& file, const std::optional<platform::KeyCombination>& given_stop_key,
           bool keys, platform::InputBackend& input) {
  // Set from the hotkey's and the signals' threads, which may still run it
  // as this function returns: it lives as long as the process.
  static std::atomic<bool> stop_requested{false};
  platform::StopSignals stop_signals;
  stop_signals.on_signal([] { stop_requested = true; });
  // Why the recording stopped by itself: its desktop went away.
  static std::mutex lost_mutex;
  static std::string lost_why;
  platform::set_input_lost_handler([](const std::string& why) {
    {
      std::lock_guard lock(lost_mutex);
      lost_why = why;
    }
    stop_requested = true;
  });
  // Clicks recorded for a file that cannot be written would be lost at the
  // stop: better to say so before the first one.
  if (const std::string why = steps::why_not_writable(file); !why.empty()) {
    say("tumblewick: cannot write " + file + ": " + why);
    return EXIT_USAGE;
  }
  if (const auto reason = input.unavailable_reason(); !reason.empty()) {
    say("tumblewick: " + reason);
    return EXIT_FAILED;
  }
  const auto settings = read_settings();
  const auto stop_key = given_stop_key.value_or(settings->values().record_hotkey);
  ConsoleSettings console;
  console.stop_keys = platform::combination_text(stop_key) + " or Ctrl+C";
  console.record_keys = keys;
  capture::set_keys_not_recorded([hotkeys = std::vector<platform::KeyCombination>{
                                      stop_key, settings->values().record_hotkey,
                                      settings->values().play_hotkey}] { return hotkeys; });
  Services services(input, console);
  // The recording's stop writes the working script; here that is FILE, so a
  // stop by its hotkey, Ctrl+C or SIGTERM writes it the same crash-safe way.
  steps::set_working_script_path(file);
  // An X server that goes away ends the process from the listener's thread:
  // the clicks so far are written to FILE first, as a stop writes them.
  platform::set_display_lost_hook([] {
    if (capture::keep_recording_before_abort())
      std::fputs("tumblewick: the recording so far was saved\n", stderr);
  });
  const auto window_hold = hold_in_window(stop_key);
  auto hotkeys = listen_for(input, stop_key, [] { stop_requested = true; });

  capture::start_recording();
  say("Recording to " + file + ": press " + platform::combination_text(stop_key) +
      " or Ctrl+C to stop.");
  while (!stop_requested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Ctrl+C reaches the key listener as well as the terminal.
  const capture::RecordingOutcome outcome = capture::stop_recording(
      false, stop_signals.received() == SIGINT
                 ? std::optional(platform::KeyCombination("C", platform::modifier::ctrl))
                 : std::nullopt);
  platform::set_input_lost_handler({});
  if (!outcome.stopped) return EXIT_FAILED;
  if (!outcome.saved) {
    keep_unsaved_recording(outcome.steps);
    return EXIT_FAILED;
  }
  std::printf("%zu\n", outcome.steps);
  std::fflush(stdout);
  // The steps so far are saved; the run still failed.
  if (std::lock_guard lock(lost_mutex); !lost_why.empty()) {
    say("tumblewick: " + lost_why + " The " +
        steps::whole_number_text(static_cast<std::int64_t>(outcome.steps)) +
        " clicks recorded before are saved in " + file + ".");
    return EXIT_FAILED;
  }
  if (stop_signals.received()) return platform::interrupted_status(stop_signals.received());
  return EXIT_DONE;
}

struct ClickOptions {
  playback::ClickerPlan plan;
  std::optional<platform::KeyCombination> stop_key;
};

std::string milliseconds_text(double seconds) {
  return steps::whole_number_text(std::llround(seconds * 1000.0)) + " ms";
}

int click(const ClickOptions& options, platform::InputBackend& input) {
  platform::StopSignals stop_signals;
  stop_signals.on_signal([] { playback::request_stop(); });
  if (const auto reason = input.unavailable_reason(); !reason.empty()) {
    say("tumblewick: " + reason);
    return EXIT_FAILED;
  }
  const auto& plan = options.plan;
  // As play refuses a step's point off every screen: the display server would
  // clamp it to an edge and click there.
  if (plan.at) {
    const std::vector<platform::ScreenRect> screens = input.injector().screen_layout();
    const playback::StepTarget target{false, plan.at->x, plan.at->y, plan.at->x, plan.at->y};
    if (playback::off_screen_reason(target, screens)) {
      std::string named;
      for (const platform::ScreenRect& s : screens)
        named += (named.empty() ? "" : ", ") + std::to_string(s.width) + "x" +
                 std::to_string(s.height) + " at (" + std::to_string(s.x) + ", " +
                 std::to_string(s.y) + ")";
      return usage_error("--at " + std::to_string(plan.at->x) + "," + std::to_string(plan.at->y) +
                         " is outside every screen" +
                         (named.empty() ? std::string() : " (the screens: " + named + ")"));
    }
  }
  Services services(input, ConsoleSettings{});
  const auto settings = read_settings();
  keep_grant_in(input, *settings);
  const auto stop_key = options.stop_key.value_or(settings->values().play_hotkey);
  steps::is_playing = true;
  const auto window_hold = hold_in_window(stop_key);
  auto hotkeys = listen_for(input, stop_key, [] { playback::request_stop(); });

  std::string where = plan.at ? "at (" + std::to_string(plan.at->x) + ", " +
                                    std::to_string(plan.at->y) + ")"
                              : std::string("at the pointer");
  std::string how_many = plan.count == 0 ? std::string()
                                         : ", " + steps::whole_number_text(plan.count) +
                                               (plan.count == 1 ? " time" : " times");
  say("Clicking every " + milliseconds_text(plan.interval) + " " + where + how_many + ": press " +
      platform::combination_text(stop_key) + " or Ctrl+C to stop.");
  const playback::PlaybackOutcome outcome = playback::run_clicker(plan);
  steps::is_playing = false;
  input.injector().release_held_keys();
  const std::int64_t made = playback::clicks_made();
  if (outcome.end == playback::PlaybackEnd::failed) {
    say("tumblewick: clicking stopped due to an error: " + outcome.reason);
    return EXIT_FAILED;
  }
  say(steps::whole_number_text(made) + (made == 1 ? " click." : " clicks."));
  if (stop_signals.received()) return platform::interrupted_status(stop_signals.received());
  return EXIT_DONE;
}

// What a command was given: its file and its options, and the process's own
// arguments for a command that starts a QApplication.
class Invocation {
public:
  Invocation(const QCommandLineParser& parser, std::string file, int argc, char** argv)
      : parser_(parser), file_(std::move(file)), argc_(argc), argv_(argv) {}
  const std::string& file() const { return file_; }
  bool is_set(const QString& option) const { return parser_.isSet(option); }
  std::string value(const QString& option) const { return parser_.value(option).toStdString(); }
  int argc() const { return argc_; }
  char** argv() const { return argv_; }

private:
  const QCommandLineParser& parser_;
  std::string file_;
  int argc_;
  char** argv_;
};

// One command: its name, what it does, its options and what runs it. Every
// command but `click` takes one script file; a new command is a new row of `commands`,
// a new option a new entry in its rows' lists.
struct Command {
  QString name;
  QString summary;  // one line, for the overview
  std::vector<QCommandLineOption> options;
  std::function<int(const Invocation&, platform::InputBackend&)> run;
  bool takes_file = true;
};

QCommandLineOption repeat_option() {
  return {"repeat", "The number of runs (default 1); 0 plays until stopped.", "N", "1"};
}

QCommandLineOption stop_key_option() {
  return {"stop-key",
          "Stops on KEY instead of the hotkey chosen in the window, for this run: F10, "
          "Ctrl+Alt+S, Super+F9.",
          "KEY"};
}

// The value of --stop-key, when given: a key that can be a hotkey. An empty
// `error` when it is fine or not given.
std::optional<platform::KeyCombination> given_stop_key(const Invocation& given,
                                                       std::string& error) {
  if (!given.is_set("stop-key")) return std::nullopt;
  const auto parsed = platform::parse_combination(given.value("stop-key"));
  if (!parsed.combination) {
    error = "--stop-key: " + parsed.error;
    return std::nullopt;
  }
  if (auto problem = platform::hotkey_problem(*parsed.combination); !problem.empty()) {
    error = "--stop-key: " + problem;
    return std::nullopt;
  }
  return parsed.combination;
}

// A number of seconds from 0 to 1, or the usage error.
std::optional<double> given_pause(const Invocation& given, std::string& error) {
  if (!given.is_set("pause")) return std::nullopt;
  const std::string text = given.value("pause");
  const auto pause = playback::parse_pause(text);
  if (!pause) error = "--pause must be a number of seconds from 0 to 1, not '" + text + "'";
  return pause;
}

// A number from 0.1 to 10, or the usage error.
std::optional<double> given_speed(const Invocation& given, std::string& error) {
  if (!given.is_set("speed")) return std::nullopt;
  const std::string text = given.value("speed");
  const auto speed = playback::parse_speed(text);
  if (!speed) error = "--speed must be a number from 0.1 to 10, not '" + text + "'";
  return speed;
}

// A whole number of at least `least`, or the usage error naming the option.
std::optional<std::int64_t> given_whole(const Invocation& given, const char* option,
                                        std::int64_t least, std::string& error) {
  const std::string text = given.value(option);
  const auto number = steps::parse_whole_number(text);
  if (!number || !number->fits || number->value < least) {
    error = std::string("--") + option + " must be a whole number of at least " +
            std::to_string(least) + ", not '" + text + "'";
    return std::nullopt;
  }
  return number->value;
}

// The longest interval, hold or start delay: a day, far beyond any use, and
// far inside what the clock can count to.
constexpr std::int64_t LONGEST_MS = 86'400'000;

int run_click(const Invocation& given, platform::InputBackend& input) {
  ClickOptions options;
  auto& plan = options.plan;
  std::string error;
  const auto interval = given_whole(given, "interval", 1, error);
  if (!error.empty()) return usage_error(error);
  if (*interval > LONGEST_MS) return usage_error("--interval must be at most a day (86400000)");
  plan.interval = static_cast<double>(*interval) / 1000.0;
  const std::string button = given.value("button");
  if (button == "left")
    plan.button = platform::left_button;
  else if (button == "right")
    plan.button = platform::right_button;
  else if (button == "middle")
    plan.button = platform::middle_button;
  else
    return usage_error("--button must be left, right or middle, not '" + button + "'");
  plan.double_click = given.is_set("double");
  if (given.is_set("count")) {
    const auto count = given_whole(given, "count", 1, error);
    if (!error.empty()) return usage_error(error);
    plan.count = *count;
  }
  if (given.is_set("hold")) {
    const auto hold = given_whole(given, "hold", 0, error);
    if (!error.empty()) return usage_error(error);
    if (*hold > LONGEST_MS) return usage_error("--hold must be at most a day (86400000)");
    plan.hold = static_cast<double>(*hold) / 1000.0;
  }
  if (given.is_set("at")) {
    const std::string text = given.value("at");
    const auto comma = text.find(',');
    const auto x = comma == std::string::npos ? std::nullopt
                                              : steps::parse_whole_number(text.substr(0, comma));
    const auto y = comma == std::string::npos ? std::nullopt
                                              : steps::parse_whole_number(text.substr(comma + 1));
    const auto fits = [](const std::optional<steps::WholeNumber>& n) {
      return n && n->fits && n->value >= std::numeric_limits<int>::min() &&
             n->value <= std::numeric_limits<int>::max();
    };
    if (!fits(x) || !fits(y))
      return usage_error("--at must be two whole numbers X,Y such as 400,300, not '" + text + "'");
    plan.at = platform::ScreenPoint{static_cast<int>(x->value), static_cast<int>(y->value)};
  }
  if (given.is_set("delay-start")) {
    const std::string text = given.value("delay-start");
    const auto seconds = steps::parse_decimal_number(text);
    if (!seconds || !(*seconds >= 0.0 && *seconds <= LONGEST_MS / 1000.0))
      return usage_error("--delay-start must be a number of seconds from 0 to 86400, not '" + text +
                         "'");
    plan.delay_start = *seconds;
  }
  options.stop_key = given_stop_key(given, error);
  if (!error.empty()) return usage_error(error);
  return click(options, input);
}

int run_play(const Invocation& given, platform::InputBackend& input) {
  PlayOptions options;
  options.file = given.file();
  const std::string repeat = given.value("repeat");
  if (!steps::parse_whole_number(repeat))
    return usage_error("--repeat must be a whole number, not '" + repeat + "'");
  options.settings.repeat_text = repeat;
  options.settings.deviation = given.is_set("random-deviation");
  options.settings.random_delay = given.is_set("random-delay");
  options.settings.random_breaks = given.is_set("random-breaks");
  options.stop_on_mouse_move = given.is_set("stop-on-mouse-move");
  std::string error;
  options.stop_key = given_stop_key(given, error);
  if (!error.empty()) return usage_error(error);
  options.pause = given_pause(given, error);
  if (!error.empty()) return usage_error(error);
  options.speed = given_speed(given, error);
  if (!error.empty()) return usage_error(error);
  return play(options, input);
}

int run_record(const Invocation& given, platform::InputBackend& input) {
  std::string error;
  const auto stop_key = given_stop_key(given, error);
  if (!error.empty()) return usage_error(error);
  return record(given.file(), stop_key, given.is_set("keys"), input);
}

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"play",
       "play a script file; the play hotkey (F9), Ctrl+C or SIGTERM stop it",
       {repeat_option(),
        {"random-deviation", "Each click lands 1-5 pixels off its recorded spot."},
        {"random-delay", "Adds up to one second to each wait."},
        {"random-breaks", "Takes a break of 10-30 seconds now and then."},
        {"stop-on-mouse-move",
         "Stops when the mouse is moved by hand (also stop_on_mouse_move=true in group "
         "[playback] of the settings file)."},
        {"pause",
         "Waits SECONDS (0 to 1) after each click and key, for this run (default 0.1, or "
         "pause= in group [playback] of the settings file).",
         "SECONDS"},
        {"speed",
         "Plays X times as fast, 0.1 to 10 (default 1, or speed= in group [playback] of the "
         "settings file): delays, holds and drags are divided by X; the pause after each click, "
         "the countdown and random breaks are not.",
         "X"},
        stop_key_option()},
       run_play},
      {"click",
       "click where the pointer is every MS milliseconds until the play hotkey (F9), Ctrl+C or "
       "SIGTERM",
       {{"interval", "Milliseconds from one click to the next, 1 or more (default 100).", "MS",
         "100"},
        {"button", "The button: left (the default), right or middle.", "BUTTON", "left"},
        {"double", "Double-clicks each time."},
        {"count", "Stops after N clicks (default: until stopped).", "N"},
        {"hold", "Keeps the button down MS milliseconds in each click.", "MS"},
        {"at", "Clicks at the point X,Y of the screen instead of where the pointer is.", "X,Y"},
        {"delay-start", "Waits S seconds before the first click.", "S"},
        stop_key_option()},
       run_click,
       false},
      {"record",
       "record clicks until the record hotkey (F6), Ctrl+C or SIGTERM, then write FILE",
       {{"keys",
         "Records the keys typed meanwhile too: text as Type steps, other keys as Key steps. "
         "Whatever is typed, passwords included, lands in FILE."},
        stop_key_option()},
       run_record},
      {"check",
       "list every step that would stop or spoil a playback",
       {},
       [](const Invocation& given, platform::InputBackend& input) {
         return check_script(given.file(), input);
       }},
      {"preview",
       "show where every step would click; Esc, a key or a click closes it",
       {},
       [](const Invocation& given, platform::InputBackend& input) {
         return preview_script(given.file(), given.argc(), given.argv(), input);
       }},
  };
  return table;
}

QCommandLineOption help_option() { return {{"h", "help"}, "Shows this help."}; }
QCommandLineOption version_option() { return {"version", "Shows the version."}; }

// `text` broken into lines of at most `width` characters, each after `indent`
// spaces, the first one after `first` instead.
std::string wrapped(const std::string& first, const std::string& text, std::size_t indent,
                    std::size_t width) {
  std::string out = first;
  std::size_t line_length = first.size();
  if (line_length >= indent) {
    out += "\n" + std::string(indent, ' ');
    line_length = indent;
  } else {
    out.resize(indent, ' ');
    line_length = indent;
  }
  bool line_start = true;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line_start && line_length + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      line_length = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++line_length;
    }
    out += word;
    line_length += word.size();
    line_start = false;
    at = end + 1;
  }
  return out + "\n";
}

// One option as help lists it: "  -h, --help" or "      --repeat N", then
// its description.
std::string option_entry(const QCommandLineOption& option) {
  std::string names;
  for (const QString& name : option.names())
    names += (names.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") +
             name.toStdString();
  if (!option.valueName().isEmpty()) names += " " + option.valueName().toStdString();
  const std::string lead = option.names().constFirst().size() == 1 ? "  " : "      ";
  return wrapped(lead + names, option.description().toStdString(), 24, 80);
}

// The overview that --help prints, and from which help2man writes the
// manual page: the usage lines become its SYNOPSIS, "Options:" its OPTIONS,
// each "Options of COMMAND:" a part of them. It is all drawn from
// `commands()`, so a new command or option shows in both without more work.
std::string overview() {
  std::string text = "Usage: tumblewick [FILE]\n";
  for (const Command& command : commands())
    text += "  or:  tumblewick " + command.name.toStdString() +
            (command.takes_file ? " FILE" : "") + (command.options.empty() ? "" : " [OPTION]...") +
            "\n";
  text +=
      "  or:  tumblewick --help | --version\n"
      "Records mouse clicks anywhere on the screen and plays them back; with no command, in\n"
      "its window.\n"
      "\n"
      "Commands:\n";
  for (const Command& command : commands())
    text += wrapped("  " + command.name.toStdString() + (command.takes_file ? " FILE" : ""),
                    command.summary.toStdString(), 24, 80);
  text +=
      "\n"
      "'tumblewick COMMAND --help' describes one command's options.\n"
      "The hotkeys are chosen in the window and kept in the settings file,\n"
      "$XDG_CONFIG_HOME/tumblewick/tumblewick.conf (~/.config/... when unset).\n"
      "Exit status: 0 done, 1 the playback stopped on an error (check: it would), 2 usage\n"
      "or file error, 130 interrupted by Ctrl+C, 143 ended by SIGTERM.\n"
      "\n"
      "Options:\n";
  text += option_entry(help_option());
  text += option_entry(version_option());
  for (const Command& command : commands()) {
    if (command.options.empty()) continue;
    text += "\nOptions of " + command.name.toStdString() + ":\n";
    for (const QCommandLineOption& option : command.options) text += option_entry(option);
  }
  return text;
}

// The parser's own help, with the usage line naming the command (it would
// name the executable only).
std::string command_help(const Command& command, const QCommandLineParser& parser) {
  const QString generated = parser.helpText();
  const qsizetype first_line_end = generated.indexOf('\n');
  QString usage = "Usage: tumblewick " + command.name;
  if (!command.options.empty()) usage += " [options]";
  if (command.takes_file) usage += " FILE";
  return (usage + generated.mid(first_line_end)).toStdString();
}

// Qt's messages start with a capital and end with a full stop; ours are
// one clause after "tumblewick: ".
std::string as_clause(const QString& message) {
  QString text = message;
  if (text.endsWith('.')) text.chop(1);
  if (!text.isEmpty()) text[0] = text[0].toLower();
  return text.toStdString();
}

// The argument's bytes as given: a file name need not be valid UTF-8, and
// the parser works on decoded text.
std::string raw_argument(const QString& decoded, const std::vector<std::string_view>& raw) {
  for (const std::string_view arg : raw) {
    if (QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size())) == decoded)
      return std::string(arg);
  }
  return decoded.toLocal8Bit().toStdString();
}

int run_command(const Command& command, const std::vector<std::string_view>& rest, int argc,
                char** argv, platform::InputBackend& input) {
  QCommandLineParser parser;
  parser.setApplicationDescription(command.summary.left(1).toUpper() + command.summary.mid(1) +
                                   ".");
  parser.addOption(help_option());
  for (const QCommandLineOption& option : command.options) parser.addOption(option);
  if (command.takes_file) parser.addPositionalArgument("FILE", "The script file.");

  QStringList arguments{"tumblewick " + command.name};
  for (const std::string_view arg : rest)
    arguments << QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size()));
  if (!parser.parse(arguments)) return usage_error(as_clause(parser.errorText()));
  if (parser.isSet("help")) {
    std::fputs(command_help(command, parser).c_str(), stdout);
    return EXIT_DONE;
  }
  const QStringList files = parser.positionalArguments();
  const std::string name = command.name.toStdString();
  if (!command.takes_file && !files.isEmpty())
    return usage_error(name + " takes no file, but was given '" + files.front().toStdString() +
                       "'");
  if (command.takes_file && files.isEmpty()) return usage_error(name + " needs a script file");
  if (files.size() > 1) return usage_error(name + " takes one file");
  // What this desktop leaves out (a Wayland session), once, before the work.
  if (const std::string notice = input.session_notice(); !notice.empty())
    say("tumblewick: " + notice);
  const std::string file = files.isEmpty() ? std::string() : raw_argument(files.front(), rest);
  return command.run(Invocation(parser, file, argc, argv), input);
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

std::optional<std::string> window_file_argument(int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  const std::string_view given = argv[1];
  if (given.empty() || given.front() == '-') return std::nullopt;
  for (const Command& command : commands()) {
    if (command.name.toStdString() == given) return std::nullopt;
  }
  // A word that is neither stays an unknown command, so that a mistyped
  // command is not read as a script.
  const bool path_like = given.find('/') != std::string_view::npos ||
                         (given.size() > 5 && given.substr(given.size() - 5) == ".json");
  if (!path_like) return std::nullopt;
  return std::string(given);
}

std::string absolute_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string folder(4096, '\0');
  if (!::getcwd(folder.data(), folder.size())) return path;
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return folder + "/" + path;
}

int run_command_line(int argc, char** argv, platform::InputBackend& input) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::string_view first = args.front();
  if (first == "--help" || first == "-h") {
    if (args.size() != 1) return usage_error("--help takes no arguments");
    std::fputs(overview().c_str(), stdout);
    return EXIT_DONE;
  }
  if (first == "--version") {
    if (args.size() != 1) return usage_error("--version takes no arguments");
    std::puts("tumblewick " TUMBLEWICK_VERSION);
    return EXIT_DONE;
  }
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());
  for (const Command& command : commands()) {
    if (command.name.toStdString() == first) return run_command(command, rest, argc, argv, input);
  }
  return usage_error("unknown command '" + std::string(first) + "'");
}

}  // namespace app
