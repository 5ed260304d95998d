#pragma once
// The real program on a private Xvfb: the server, the program as a child
// process in a fresh working folder, a test client that injects through XTEST,
// and a RECORD observer that sees every key and button event in server order.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Polls `done` every 20 ms until it holds or `timeout` has passed.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= end) return done();
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Starts a child that dies with the test process, so that a test run that
// crashes leaves no server or program behind. Its standard output and error
// go to /dev/null, except `keep_fd`, which it inherits.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& cwd = {}, int keep_fd = -1) {
  // Everything is made before the fork: the child only makes system calls.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  std::vector<char*> envp;
  for (auto& entry : env_copy) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> paths;
  if (copy[0].find('/') != std::string::npos) {
    paths.push_back(copy[0]);
  } else {
    std::stringstream search(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(search, folder, ':');) paths.push_back(folder + "/" + copy[0]);
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (keep_fd != 1) dup2(null_fd, 1);
    if (keep_fd != 2) dup2(null_fd, 2);
    for (const auto& path : paths) execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The environment of this process with some entries replaced.
inline std::vector<std::string> environment_with(const std::vector<std::string>& replaced) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool kept = true;
    for (const auto& r : replaced)
      if (r.substr(0, r.find('=')) == name) kept = false;
    if (kept) env.push_back(text);
  }
  env.insert(env.end(), replaced.begin(), replaced.end());
  return env;
}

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

// An Xvfb of its own, -noreset so that a key left down by a client that has
// gone is still down when the test looks.
class Xvfb {
public:
  Xvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end must stay open across exec: Xvfb writes to it by number.
    fcntl(fds[1], F_SETFD, 0);
    try {
      pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                    "-screen", "0", "1280x1024x24"},
                   environment_with({}));
    } catch (...) {
      close(fds[0]);
      close(fds[1]);
      throw;
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
  }
  ~Xvfb() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

private:
  pid_t pid_ = 0;
  std::string display_;
};

// The program, started in a fresh temporary folder; killed if still running
// when the test ends.
class Program {
public:
  explicit Program(const std::string& display) {
    char folder[] = "/tmp/tumblewick-e2e-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    cwd_ = folder;
    pid_ = spawn({std::string(TUMBLEWICK_BINARY_DIR) + "/tumblewick"},
                 environment_with({"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}), cwd_,
                 2);  // its complaints, if any, show in the test's output
  }
  ~Program() {
    end(SIGKILL);
    std::error_code ignored;
    std::filesystem::remove_all(cwd_, ignored);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const std::filesystem::path& cwd() const { return cwd_; }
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
    std::ifstream in(cwd_ / "my_first_script.json", std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.empty() || s.back() != ']') return std::nullopt;
    return s;
  }

private:
  std::filesystem::path cwd_;
  pid_t pid_ = -1;
  int status_ = 0;
};

enum class Family { none, shift, ctrl, alt };

inline const char* family_name(Family family) {
  switch (family) {
    case Family::none: return "none";
    case Family::shift: return "shift";
    case Family::ctrl: return "ctrl";
    case Family::alt: return "alt";
  }
  return "?";
}

// The test's own X client: XTEST input, window lookup, pixels and key state.
class Client {
public:
  explicit Client(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot open " + display);
    // A window listed by XQueryTree can be gone by the time it is asked
    // about (a tooltip, a dialog); Xlib's default handler would end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Client() { XCloseDisplay(display_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  Display* get() const { return display_; }

  KeyCode keycode(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

  Family family_of(unsigned keycode) const {
    switch (XkbKeycodeToKeysym(display_, KeyCode(keycode), 0, 0)) {
      case XK_Shift_L: case XK_Shift_R: return Family::shift;
      case XK_Control_L: case XK_Control_R: return Family::ctrl;
      case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return Family::alt;
      default: return Family::none;
    }
  }

  void key(KeySym sym, bool press) {
    XTestFakeKeyEvent(display_, keycode(sym), press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }
  void button(unsigned number, bool press) {
    XTestFakeButtonEvent(display_, number, press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  // Moves there, presses and releases; returns when the server has the press.
  Clock::time_point click(int x, int y, unsigned number = 1) {
    move(x, y);
    button(number, true);
    const auto pressed = Clock::now();
    button(number, false);
    return pressed;
  }

  // Modifier families that the server has down right now.
  std::set<Family> modifiers_down() const {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    std::set<Family> down;
    for (unsigned code = 8; code < 256; ++code)
      if (keys[code / 8] & (1 << (code % 8)))
        if (Family f = family_of(code); f != Family::none) down.insert(f);
    return down;
  }

  // The top-level window titled `title`, or 0.
  Window find_window(const std::string& title) const {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count))
      return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) ||
          attributes.map_state != IsViewable)
        continue;
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) && name) {
        if (title == name) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // The top-level windows that are mapped now, with their root rectangles.
  struct TopLevel {
    Window window;
    int x, y, width, height;
  };
  std::vector<TopLevel> top_levels() const {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<TopLevel> shown;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count))
      return shown;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
        shown.push_back({children[i], a.x, a.y, a.width, a.height});
    }
    if (children) XFree(children);
    return shown;
  }

  // The window's top-left corner on the root window.
  std::pair<int, int> origin(Window window) const {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
  }

  // The colour at a root point, as 0xRRGGBB.
  unsigned long pixel(int x, int y) const {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
  }

  // The colours of a root rectangle, row by row.
  std::vector<unsigned long> pixels(int x, int y, int width, int height) const {
    std::vector<unsigned long> values;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return values;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        values.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return values;
  }

private:
  Display* display_;
};

// One key or button event as the server delivered it.
struct SeenEvent {
  int type = 0;  // KeyPress, KeyRelease, ButtonPress, ButtonRelease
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

inline Replay read_replay(const Client& client, const std::vector<SeenEvent>& events) {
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
inline MainWindowPlace wait_for_main_window(Client& client) {
  MainWindowPlace place;
  const bool shown = wait_until(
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
inline constexpr Offset LOAD_BUTTON{305, 622};
inline constexpr Offset RANDOM_DELAY_SWITCH{180, 462};
// Rectangles as x, y, width, height: the step list's first row of text, and
// the record button's face, whose text changes when a recording starts.
inline constexpr int FIRST_ROW[4] = {42, 146, 230, 12};
inline constexpr int RECORD_FACE[4] = {170, 66, 140, 18};

inline std::vector<unsigned long> pixels_of(const Client& client, const MainWindowPlace& window,
                                            const int (&rect)[4]) {
  return client.pixels(window.x + rect[0], window.y + rect[1], rect[2], rect[3]);
}

// Loads a script through "Load Script..." and its file dialog (the dialog
// opens with the focus in its file name field), into a list that was empty.
// The load ends on the UI thread after the dialog has gone; it is over when
// the list's first row shows its text.
inline void load_script_through_dialog(Client& client, const std::string& display,
                                       const MainWindowPlace& window, const std::string& path) {
  const auto row = [&] { return pixels_of(client, window, FIRST_ROW); };
  const auto empty_row = row();
  client.click(window.x + LOAD_BUTTON.x, window.y + LOAD_BUTTON.y);
  if (!wait_until([&] { return client.find_window("Load script") != 0; }, 15s))
    throw std::runtime_error("the Load script dialog did not open");
  std::this_thread::sleep_for(300ms);  // the dialog takes the focus after it is mapped
  run_output(display, "xdotool type --delay 10 '" + path + "'");
  run_output(display, "xdotool key Return");
  if (!wait_until([&] { return client.find_window("Load script") == 0; }, 15s))
    throw std::runtime_error("the Load script dialog did not close");
  if (!wait_until([&] { return row() != empty_row; }, 15s))
    throw std::runtime_error("the loaded steps never showed in the list");
}

// Everything one test needs, made in order: the server, the test's client and
// observer, then the program and its painted window.
struct Session {
  Xvfb xvfb;
  Client client{xvfb.display()};
  Observer observer{xvfb.display()};
  Program program{xvfb.display()};
  MainWindowPlace window = wait_for_main_window(client);

  // A root point from the window's top-left corner.
  std::pair<int, int> at(Offset offset) const { return {window.x + offset.x, window.y + offset.y}; }
};

}  // namespace e2e
