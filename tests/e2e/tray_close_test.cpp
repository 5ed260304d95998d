// The real program with a tray on its desktop: closing the window during a
// playback quits, as without a tray, unless the user chose in the settings
// that the playback goes on in the tray.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "e2e_session.h"
#include "support/tray_host.h"

namespace {

using namespace e2e;

// A tray host of the tests' own (trayer or stalonetray), on the private server. It owns the
// tray selection once it is up, before the program looks for a tray.
class TrayHost {
public:
  explicit TrayHost(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    pid_ = test::spawn(test::tray_host_command(), test::environment_with({"DISPLAY=" + display}));
  }
  ~TrayHost() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (display_) XCloseDisplay(display_);
  }
  bool up() {
    if (!display_) return false;
    const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
    return eventually([&] { return XGetSelectionOwner(display_, selection) != None; }, 20s);
  }

private:
  Display* display_;
  pid_t pid_;
};

// What the window manager's close button sends.
void ask_to_close(const std::string& display, Window window) {
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
  XCloseDisplay(x);
}

// Ended and not yet waited for.
bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_text, name, state;
  stat >> pid_text >> name >> state;
  return !stat || state == "Z";
}

std::size_t presses(const std::vector<SeenEvent>& events) {
  std::size_t n = 0;
  for (const auto& e : events) n += e.type == ButtonPress;
  return n;
}

struct CloseCase {
  const char* name;
  const char* settings;
  bool keeps_playing;
};

class TrayClose : public testing::TestWithParam<CloseCase> {};

TEST_P(TrayClose, ClosingTheWindowDuringAPlayback) {
  test::PrivateXvfb xvfb;
  TrayHost tray(xvfb.display());
  ASSERT_TRUE(tray.up()) << "the tray host did not start (bash scripts/deps.sh test installs it)";
  X11Client client(xvfb.display());
  Observer observer(xvfb.display());
  Program program(xvfb.display(), GetParam().settings);
  const MainWindowPlace window = wait_for_main_window(client);

  // Clicks well away from the window and the tray, long enough to outlast
  // the test.
  std::string text = "[";
  for (int i = 0; i < 400; ++i)
    text += std::string(i ? "," : "") + "{\"x\": " + std::to_string(700 + i % 50) +
            ", \"y\": 500, \"button\": \"Button.left\", \"action_type\": \"Left Click\","
            " \"delay_before_this_click\": 0.05}";
  std::ofstream(program.cwd() / "long.json") << text << "]";
  load_script_through_dialog(client, xvfb.display(), window, program,
                             (program.cwd() / "long.json").string());

  observer.clear();
  client.tap(XK_F9);
  ASSERT_TRUE(observer.wait_for([](const auto& events) { return presses(events) >= 2; }, 20s))
      << "the playback never clicked";
  ask_to_close(xvfb.display(), window.window);

  if (GetParam().keeps_playing) {
    // Hidden: no longer among the shown windows.
    EXPECT_TRUE(eventually(
        [&] {
          for (const auto& shown : client.top_levels())
            if (shown.window == window.window) return false;
          return true;
        },
        10s));
    observer.clear();
    EXPECT_TRUE(observer.wait_for([](const auto& events) { return presses(events) >= 3; }, 10s))
        << "the playback stopped with the window";
    EXPECT_FALSE(has_ended(program.pid()));
  } else {
    ASSERT_TRUE(eventually([&] { return has_ended(program.pid()); }, 10s));
    const int status = program.end(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrayClose,
    testing::Values(CloseCase{"ByDefaultItQuits", "", false},
                    CloseCase{"KeptWhenChosen", "[window]\nkeep_playing_in_tray=true\n", true},
                    CloseCase{"NotKeptWhenTurnedOff", "[window]\nkeep_playing_in_tray=false\n",
                              false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

}  // namespace
