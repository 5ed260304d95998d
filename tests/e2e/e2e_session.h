#pragma once
// The real program on a private Xvfb: the server, the program as a child
// process in a fresh working folder, a test client that injects through XTEST,
// and a RECORD observer that sees every key and button event in server order.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"
#include "support/x11_client.h"

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using test::eventually;
using test::Family;
using test::family_name;
using test::X11Client;

// Runs a command with DISPLAY set and returns its standard output.
inline std::string run_output(const std::string& display, const std::string& command) {
  const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A picture of the whole screen, for a person to look at.
inline std::filesystem::path save_screen(const std::string& display, const std::string& name) {
  const std::filesystem::path folder = "/tmp/shots";
  std::filesystem::create_directories(folder);
  const auto path = folder / name;
  std::filesystem::remove(path);
  run_output(display, "import -window root '" + path.string() + "'");
  return path;
}

// The program, started in a fresh temporary folder; killed if still running
// when the test ends.
class Program {
public:
  // `settings`: the text of the program's settings file; none when empty.
  // The settings folder is the program's own, never the home of whoever runs
  // the tests. `env` is set and `removed` unset on top of the test's own
  // environment (a language, a scale).
  explicit Program(const std::string& display, const std::string& settings = {},
                   const std::vector<std::string>& env = {},
                   const std::vector<std::string>& removed = {})
      : folder_("tumblewick-e2e", test::WorkFolder::Enter::no) {
    const std::filesystem::path config = cwd() / "config";
    if (!settings.empty()) {
      std::filesystem::create_directories(config / "tumblewick");
      std::ofstream(config / "tumblewick" / "tumblewick.conf") << settings;
    }
    // The window's socket too lives in the folder, never in the runtime
    // folder of whoever runs the tests.
    const std::filesystem::path runtime = cwd() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The window's report, a "status TEXT" line for each status among
    // others, goes to a file of the folder.
    pid_ = test::spawn({"/bin/sh", "-c", "exec \"$0\" >report.txt",
                        std::string(TUMBLEWICK_BINARY_DIR) + "/tumblewick"},
                       test::environment_with(with_env(display, config, runtime, env), removed),
                       cwd(),
                       2);  // its complaints, if any, show in the test's output
  }
  std::filesystem::path report_path() const { return cwd() / "report.txt"; }
  std::string report() const {
    std::ifstream in(report_path());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  ~Program() { end(SIGKILL); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const std::filesystem::path& cwd() const { return folder_.path(); }
  pid_t pid() const { return pid_; }

  // Sends `signal` and waits for the process; returns its wait status.
  int end(int signal) {
    if (pid_ <= 0) return status_;
    kill(pid_, signal);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

  // The working script file's text, once the program has written it whole
  // (it ends with the closing bracket).
  std::optional<std::string> working_script() const {
    std::ifstream in(cwd() / "my_first_script.json", std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.empty() || s.back() != ']') return std::nullopt;
    return s;
  }

private:
  static std::vector<std::string> with_env(const std::string& display,
                                           const std::filesystem::path& config,
                                           const std::filesystem::path& runtime,
                                           const std::vector<std::string>& env) {
    std::vector<std::string> all = {
        "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + config.string(),
        "XDG_RUNTIME_DIR=" + runtime.string(), "TUMBLEWICK_REPORT_WINDOW=1"};
    all.insert(all.end(), env.begin(), env.end());
    return all;
  }

  test::WorkFolder folder_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// One key or button event as the server delivered it.
struct SeenEvent {
  int type = 0;         // KeyPress, KeyRelease, ButtonPress, ButtonRelease
  unsigned detail = 0;  // keycode or button number
  int x = 0;
  int y = 0;
};

// A RECORD context of the test's own over every key and button event.
class Observer {
public:
  explicit Observer(const std::string& display)
      : control_(XOpenDisplay(display.c_str())), data_(XOpenDisplay(display.c_str())) {
    if (!control_ || !data_) throw std::runtime_error("observer cannot open " + display);
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = ButtonRelease;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!context_) throw std::runtime_error("XRecordCreateContext failed");
    XSync(control_, False);
    thread_ = std::thread([this] {
      XRecordEnableContext(data_, context_, &Observer::intercept, reinterpret_cast<XPointer>(this));
    });
    // The context is live once it has reported its start.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [this] { return started_; });
    if (!started_) throw std::runtime_error("the RECORD observer did not start");
  }
  ~Observer() {
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    thread_.join();
    XRecordFreeContext(control_, context_);
    XCloseDisplay(data_);
    XCloseDisplay(control_);
  }
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  std::vector<SeenEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Waits until `done` holds for the events seen so far.
  bool wait_for(const std::function<bool(const std::vector<SeenEvent>&)>& done,
                std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(events_); });
  }

private:
  static void intercept(XPointer self_pointer, XRecordInterceptData* data) {
    auto* self = reinterpret_cast<Observer*>(self_pointer);
    {
      std::lock_guard lock(self->mutex_);
      if (data->category == XRecordStartOfData) self->started_ = true;
      if (data->category == XRecordFromServer && data->data) {
        const auto* event = reinterpret_cast<const xEvent*>(data->data);
        const int type = event->u.u.type & 0x7F;
        if (type >= KeyPress && type <= ButtonRelease)
          self->events_.push_back({type, event->u.u.detail, event->u.keyButtonPointer.rootX,
                                   event->u.keyButtonPointer.rootY});
      }
    }
    self->changed_.notify_all();
    XRecordFreeData(data);
  }

  Display* control_;
  Display* data_;
  XRecordContext context_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  std::vector<SeenEvent> events_;
};

// One observed button press with the modifier families down at that moment,
// as the event stream tells them.
struct SeenClick {
  unsigned button = 0;
  int x = 0;
  int y = 0;
  std::set<Family> held;
};

struct Replay {
  std::vector<SeenClick> clicks;
  std::set<Family> held_at_end;  // modifier families still down after the last event
  int releases = 0;              // button releases
};

inline Replay read_replay(const X11Client& client, const std::vector<SeenEvent>& events) {
  Replay replay;
  std::multiset<Family> down;
  for (const auto& e : events) {
    if (e.type == KeyPress || e.type == KeyRelease) {
      const Family family = client.family_of(e.detail);
      if (family == Family::none) continue;
      if (e.type == KeyPress) {
        down.insert(family);
      } else if (auto it = down.find(family); it != down.end()) {
        down.erase(it);
      }
    } else if (e.type == ButtonPress) {
      replay.clicks.push_back({e.detail, e.x, e.y, std::set<Family>(down.begin(), down.end())});
    } else if (e.type == ButtonRelease) {
      ++replay.releases;
    }
  }
  replay.held_at_end = std::set<Family>(down.begin(), down.end());
  return replay;
}

inline std::string describe(const SeenClick& click) {
  std::string held;
  for (Family f : click.held) held += std::string(" +") + family_name(f);
  return "button " + std::to_string(click.button) + " at " + std::to_string(click.x) + "," +
         std::to_string(click.y) + held;
}

// The program's main window, mapped and painted.
struct MainWindowPlace {
  Window window = 0;
  int x = 0;
  int y = 0;
};

inline constexpr unsigned long BACKGROUND = 0x1E3D2F;

// Waits for the main window to be mapped and painted in its background
// colour. The hotkeys are live from that point: the program lets them reach
// the window from its first turn of the event loop, before the first paint.
inline MainWindowPlace wait_for_main_window(X11Client& client) {
  MainWindowPlace place;
  const bool shown = eventually(
      [&] {
        place.window = client.find_window("Tumblewick");
        if (!place.window) return false;
        std::tie(place.x, place.y) = client.origin(place.window);
        return client.pixel(place.x + 3, place.y + 3) == BACKGROUND;
      },
      20s);
  if (!shown) throw std::runtime_error("the main window did not appear");
  return place;
}

// Where things are, from the window's top-left corner (the window is 480 by
// 830 and its layout is fixed).
struct Offset {
  int x;
  int y;
};
inline constexpr Offset PICK_AREA_BUTTON{349, 109};
inline constexpr Offset LOAD_BUTTON{305, 679};
inline constexpr Offset RANDOM_DELAY_SWITCH{180, 489};
// Rectangles as x, y, width, height: the step list's first row of text, and
// the record button's face, whose text changes when a recording starts.
inline constexpr int FIRST_ROW[4] = {42, 172, 230, 12};
inline constexpr int RECORD_FACE[4] = {170, 66, 140, 18};

// The middle of a named button as the window reports its place ("place NAME
// X Y WIDTH HEIGHT"), or `fixed` where the report has none: Qt 6.11 lays the
// window out a little lower than 6.4 does.
inline Offset centre_in_report(const Program& program, const std::string& name, Offset fixed) {
  std::istringstream report(program.report());
  std::optional<Offset> centre;
  for (std::string line; std::getline(report, line);) {
    std::istringstream words(line);
    std::string kind, which;
    int x = 0, y = 0, width = 0, height = 0;
    if (words >> kind >> which >> x >> y >> width >> height && kind == "place" && which == name)
      centre = Offset{x + width / 2, y + height / 2};
  }
  return centre.value_or(fixed);
}

inline std::vector<unsigned long> pixels_of(const X11Client& client, const MainWindowPlace& window,
                                            const int (&rect)[4]) {
  return client.pixels(window.x + rect[0], window.y + rect[1], rect[2], rect[3]);
}

// Loads a script through "Load Script..." and its file dialog (the dialog
// opens with the focus in its file name field), into a list that was empty.
// The load ends on the UI thread after the dialog has gone; it is over when
// the list's first row shows its text.
// Loads `path` as a user does, and returns once the window says it loaded:
// the list may change its look (the focus coming back from the dialog) while
// the loading runs aside, and a play hotkey before the end finds no steps.
inline void load_script_through_dialog(X11Client& client, const std::string& display,
                                       const MainWindowPlace& window, const Program& program,
                                       const std::string& path) {
  const auto row = [&] { return pixels_of(client, window, FIRST_ROW); };
  const auto empty_row = row();
  const std::size_t reported = program.report().size();
  const Offset load = centre_in_report(program, "load_button", LOAD_BUTTON);
  client.click(window.x + load.x, window.y + load.y);
  Window dialog = 0;
  if (!eventually([&] { return (dialog = client.find_window("Load script")) != 0; }, 15s))
    throw std::runtime_error("the Load script dialog did not open");
  // The dialog takes the focus a moment after it is mapped; typed keys go
  // wherever the focus is.
  if (!eventually([&] { return client.has_focus(dialog); }, 15s))
    throw std::runtime_error("the Load script dialog never took the focus");
  run_output(display, "xdotool type --delay 10 '" + path + "'");
  run_output(display, "xdotool key Return");
  if (!eventually([&] { return client.find_window("Load script") == 0; }, 15s))
    throw std::runtime_error("the Load script dialog did not close");
  if (!eventually(
          [&] { return program.report().find("status Loaded ", reported) != std::string::npos; },
          15s))
    throw std::runtime_error("the script never loaded: " + program.report().substr(reported));
  if (!eventually([&] { return row() != empty_row; }, 15s))
    throw std::runtime_error("the loaded steps never showed in the list");
}

// Everything one test needs, made in order: the server, the test's client and
// observer, then the program and its painted window.
struct Session {
  Session() = default;
  // The program starts with this settings file.
  explicit Session(const std::string& settings) : program{xvfb.display(), settings} {}

  test::PrivateXvfb xvfb;
  X11Client client{xvfb.display()};
  Observer observer{xvfb.display()};
  Program program{xvfb.display()};
  MainWindowPlace window = wait_for_main_window(client);

  // A root point from the window's top-left corner.
  std::pair<int, int> at(Offset offset) const { return {window.x + offset.x, window.y + offset.y}; }
};

}  // namespace e2e
