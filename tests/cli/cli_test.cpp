// The command line of the real program, under a private Xvfb: what it clicks
// is watched on the RECORD extension, what it records is made with XTEST.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "program_run.h"
#include "steps/json_read.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"
#include "support/x11_client.h"

// Runs the real program as a child process and judges it from outside: by exit status, standard
// output, standard error, the files it leaves and the events that reach the X server. One Xvfb
// serves the whole suite, while each test has a folder of its own in which relative file names are
// looked up and which also holds the settings. A test that watches clicks creates its Observer
// before the ProgramRun, so that no event comes before the watching. Input for recordings and
// hotkeys goes the other way, from a test client through the server to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::Observer;
using cli_test::ProgramRun;
using cli_test::slurp;

// Fixture for the tests below. googletest builds a new object for each test, so the folder starts
// fresh, but the server is static: a key or button left down by one test would still be down for
// the next.
class CommandLine : public testing::Test {
protected:
  // Runs before the first fixture object is built, so that clients made in a test body have a
  // server to connect to.
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    // The program's settings file lives here, not in the home of whoever runs
    // the tests; none is there unless a test writes one.
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }
  // Replaces the whole settings file, so a later call leaves nothing of the earlier text, and
  // empty text leaves an empty file. The stream is a temporary that closes at the end of its
  // statement, which puts the text on disk before a program started afterwards reads it.
  void write_settings(const std::string& text) {
    fs::create_directories(folder_ / "config" / "tumblewick");
    std::ofstream(folder_ / "config" / "tumblewick" / "tumblewick.conf") << text;
  }

  // Binary mode keeps the bytes exactly as given, which the column numbers and odd inputs below
  // depend on. An existing file of that name is overwritten.
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }

  static test::PrivateXvfb* xvfb_;
  test::WorkFolder work_{"tumblewick-cli", test::WorkFolder::Enter::no};
  // Must stay below work_: members are initialised in the order of declaration, and this one calls
  // into work_.
  const fs::path& folder_ = work_.path();
};
test::PrivateXvfb* CommandLine::xvfb_ = nullptr;

// Every step has its own position, so each press seen can be matched to one step. The second needs
// the other button and the third a modifier key around its click.
const char* three_steps = R"([
  {"x": 700, "y": 100, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.0},
  {"x": 710, "y": 120, "button": "Button.right", "action_type": "Right Click", "delay_before_this_click": 0.1},
  {"x": 720, "y": 140, "button": "Button.left", "action_type": "Shift Click", "delay_before_this_click": 0.1}
])";

TEST_F(CommandLine, PlayClicksTheScriptAndExitsZero) {
  Observer observer;
  write("script.json", three_steps);
  ProgramRun run(folder_, {"play", "script.json"});
  // Waiting for the exit first means that the whole script has been played when the presses are
  // counted. ASSERT ends the test here on failure, as the indexing below needs three presses.
  ASSERT_EQ(run.wait(), 0) << run.err();

  const auto presses = observer.presses();
  ASSERT_EQ(presses.size(), 3u);
  // X numbers the buttons 1 for left, 2 for middle and 3 for right, so Button.right in the second
  // step has to arrive as 3.
  EXPECT_EQ((std::vector<int>{presses[0].x, presses[0].y, presses[0].button}),
            (std::vector<int>{700, 100, 1}));
  EXPECT_EQ((std::vector<int>{presses[1].x, presses[1].y, presses[1].button}),
            (std::vector<int>{710, 120, 3}));
  EXPECT_EQ((std::vector<int>{presses[2].x, presses[2].y, presses[2].button}),
            (std::vector<int>{720, 140, 1}));
  // Shift must enclose the third press only: going down before the second press or up before the
  // third would change the order of this list. Button releases are not part of it.
  EXPECT_EQ(observer.events(),
            (std::vector<std::string>{"press", "press", "shift down", "press", "shift up"}));
  const std::string err = run.err();
  // The run was started without --repeat, so "1 of 1" also checks the default number of runs.
  EXPECT_NE(err.find("Starting in 3 seconds...\n"), std::string::npos);
  EXPECT_NE(err.find("Playing run 1 of 1\n"), std::string::npos);
  EXPECT_NE(err.find("Playback finished!\n"), std::string::npos);
}

// With --repeat 0 the play has no end of its own, so the status must come from the signal: 128
// plus SIGINT, which is 2, gives 130.
TEST_F(CommandLine, InterruptedEndlessPlayExits130WithNoKeyDown) {
  Observer observer;
  write("shift.json",
        R"([{"x": 730, "y": 150, "action_type": "Shift Click", "delay_before_this_click": 0}])");
  ProgramRun run(folder_, {"play", "shift.json", "--repeat", "0"});
  // The script has a single step, so three presses prove that it is being repeated and that the
  // interrupt falls in the middle of playing.
  ASSERT_TRUE(observer.wait_for_presses(3, 30s)) << run.err();
  run.signal(SIGINT);
  EXPECT_EQ(run.wait(), 130) << run.err();
  // A fresh client asks the server itself once the program is gone. A key pressed through XTEST
  // does not come up merely because the process that pressed it has ended.
  test::X11Client client;
  EXPECT_FALSE(client.any_key_down());
  const auto events = observer.events();
  // Calling back() on an empty vector is undefined, so this has to end the test first.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "shift up");
}

// The step lacks delay_before_this_click. The file still passes as a script and the failure comes
// while playing, hence status 1 and not the 2 of a file that cannot be used.
TEST_F(CommandLine, PlaybackErrorExitsOne) {
  write("nodelay.json", R"([{"x": 740, "y": 160}])");
  ProgramRun run(folder_, {"play", "nodelay.json"});
  EXPECT_EQ(run.wait(), 1);
  EXPECT_NE(run.err().find("Playback stopped due to an error: "), std::string::npos) << run.err();
}

TEST_F(CommandLine, FilesThatCannotBeUsedExitTwoAndSayWhere) {
  // In the second line the brace is at column 3, the 1 at column 9 and the first comma at column
  // 10, so the error belongs to the second comma, at column 11.
  write("broken.json", "[\n  {\"x\": 1,,}\n]");
  // Sound JSON, but with an object at the top where a script has an array, so it must be refused
  // by a different message than a syntax error.
  write("object.json", "{\"x\": 1}");
  // Neither a pipe that nobody writes to nor an endless device may hang the
  // program or exhaust its memory.
  ASSERT_EQ(mkfifo((folder_ / "pipe.json").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder.json");
  write("huge.json", "[");
  // 300u << 20 is 314,572,800 bytes, above the limit of 256 MB. All but the first byte is a hole
  // in the file, so the test needs hardly any disk space.
  fs::resize_file(folder_ / "huge.json", 300u << 20);  // sparse
  struct Case {
    std::string file;
    std::string message;
  };
  for (const Case& c :
       {Case{"broken.json", "line 2, column 11"}, Case{"object.json", "not a script"},
        Case{"missing.json", "cannot read missing.json"},
        Case{"pipe.json", "cannot read pipe.json: not a regular file"},
        Case{"/dev/zero", "cannot read /dev/zero: not a regular file"},
        Case{"/dev/urandom", "cannot read /dev/urandom: not a regular file"},
        Case{"folder.json", "cannot read folder.json: not a regular file"},
        Case{"huge.json",
             "cannot read huge.json: too large: a script file may hold at most 256 MB"}}) {
    ProgramRun run(folder_, {"play", c.file});
    EXPECT_EQ(run.wait(), 2) << c.file;
    EXPECT_NE(run.err().find(c.message), std::string::npos) << c.file << ": " << run.err();
    // The C++ runtime prints these words when an exception goes uncaught, so this tells an orderly
    // refusal from a crash that happens to print the right message too.
    EXPECT_EQ(run.err().find("terminate called"), std::string::npos) << run.err();
  }
}

// Without a display a command that took its arguments ends with 1 (no global
// input) once the file has been read; one that did not ends with 2.
TEST_F(CommandLine, OptionsTakeEitherFormAndFilesAnyName) {
  write("s.json", three_steps);
  // The hex escape ends at the dot. A letter from a to f or a digit in that place would be taken
  // into the escape and change the name.
  write("caf\xe9.json", three_steps);  // a Latin-1 name, not valid UTF-8
  // Covers a value after an equals sign and as a separate argument, options before and after the
  // file, several switches together, and a double dash that ends the options.
  const std::vector<std::vector<std::string>> accepted = {
      {"play", "s.json", "--repeat=3"},
      {"play", "--repeat", "0", "s.json"},
      {"play", "s.json", "--random-deviation", "--random-delay", "--random-breaks",
       "--stop-on-mouse-move"},
      {"play", "--", "s.json"},
      {"play", "caf\xe9.json"},
      {"record", "s.json"}};
  for (const auto& args : accepted) {
    ProgramRun run(folder_, args, /*with_display=*/false);
    EXPECT_EQ(run.wait(), 1) << args.back() << ": " << run.err();
  }
  for (const std::string command : {"play", "record"}) {
    ProgramRun run(folder_, {command, "--help"});
    EXPECT_EQ(run.wait(), 0);
    // rfind with position 0 can match only at the very start, so this tests that the output begins
    // with the usage line.
    EXPECT_EQ(run.out().rfind("Usage: tumblewick " + command, 0), 0u) << run.out();
    EXPECT_NE(run.out().find("FILE"), std::string::npos) << run.out();
    if (command == "play") {
      EXPECT_NE(run.out().find("--repeat <N>"), std::string::npos) << run.out();
    }
  }
}

// In a Wayland session the program works through Xwayland here (no
// compositor answers), and says so, once, on standard error.
TEST_F(CommandLine, AWaylandSessionIsSaidOnce) {
  write("s.json", three_steps);
  // Each variable is given alone, since either one must be enough for the session to count as
  // Wayland.
  for (const char* session :
       {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=tumblewick-test-nowhere"}) {
    ProgramRun run(folder_, {"check", "s.json"}, true, {session});
    EXPECT_EQ(run.wait(), 0) << run.err();
    const std::string err = run.err();
    const auto first = err.find("Xwayland");
    ASSERT_NE(first, std::string::npos) << session << ": " << err;
    // Searching again from one past the first hit finds a second mention, which would mean that
    // the notice was printed twice.
    EXPECT_EQ(err.find("Xwayland", first + 1), std::string::npos) << session << ": " << err;
    EXPECT_NE(err.find("X11 windows only"), std::string::npos) << err;
  }
  // The counterpart: with neither variable passed in, the notice must stay away, or the loop above
  // would prove little.
  ProgramRun plain(folder_, {"check", "s.json"});
  EXPECT_EQ(plain.wait(), 0);
  EXPECT_EQ(plain.err().find("Xwayland"), std::string::npos) << plain.err();
}

TEST_F(CommandLine, UsageErrorsExitTwoAndHelpExitsZero) {
  {
    ProgramRun run(folder_, {"--help"});
    EXPECT_EQ(run.wait(), 0);
    EXPECT_NE(run.out().find("tumblewick play FILE"), std::string::npos);
    EXPECT_NE(run.out().find("tumblewick record FILE"), std::string::npos);
  }
  {
    ProgramRun run(folder_, {"--version"});
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(run.out().rfind("tumblewick ", 0), 0u);
  }
  // None of these files exists, and a missing file also ends with 2. The hint checked below is
  // what shows that the arguments were refused as such. Among them are a repeat count that is not
  // whole, a switch given a value, and --repeat on a command that does not take it.
  const std::vector<std::vector<std::string>> wrong = {{"bogus"},
                                                       {"play"},
                                                       {"play", "a.json", "b.json"},
                                                       {"play", "a.json", "--repeat", "2.0"},
                                                       {"play", "a.json", "--repeat"},
                                                       {"play", "a.json", "--fast"},
                                                       {"record"},
                                                       {"--help", "x"},
                                                       {"play", "a.json", "--random-delay=1"},
                                                       {"record", "a.json", "--repeat", "2"},
                                                       {"record", "a.json", "b.json"},
                                                       {"check", "a.json", "--fast"},
                                                       {"preview"}};
  for (const auto& args : wrong) {
    ProgramRun run(folder_, args);
    EXPECT_EQ(run.wait(), 2) << args.front();
    EXPECT_NE(run.err().find("Try 'tumblewick --help'."), std::string::npos) << run.err();
  }
}

// The window with nothing to open on: one line and exit 1, never the
// toolkit's abort and its core dump.
TEST_F(CommandLine, WithoutADisplayTheWindowSaysWhyAndExitsOne) {
  // The second session passes DISPLAY as an empty string, which must count as no display just like
  // the first. The empty QT_QPA_PLATFORM names no platform plugin that could do without a display.
  const std::vector<std::vector<std::string>> sessions = {
      {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE="},
      {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=x11", "DISPLAY="},
  };
  for (const auto& env : sessions) {
    ProgramRun run(folder_, {}, /*with_display=*/false, env);
    EXPECT_EQ(run.wait(), 1) << run.err();
    // Compares the whole of standard error, so a single extra line from the toolkit fails the
    // test.
    EXPECT_EQ(run.err(),
              "tumblewick: no display to open the window on: set DISPLAY or WAYLAND_DISPLAY, or "
              "use a command such as `tumblewick play`\n");
  }
}

TEST_F(CommandLine, WithoutADisplayPlaySaysWhyAndExitsOne) {
  write("script.json", three_steps);
  ProgramRun run(folder_, {"play", "script.json"}, /*with_display=*/false);
  EXPECT_EQ(run.wait(), 1);
  EXPECT_FALSE(run.err().empty());
}

// Clicks made with XTEST while `record` runs, then the way to stop it.
void record_and_stop(const std::function<void(ProgramRun&, test::X11Client&)>& stop,
                     int expected_status, const fs::path& folder) {
  ProgramRun run(folder, {"record", "out.json"});
  // An ASSERT in a helper returns from the helper alone. The callers have nothing after the call,
  // so a failure here cannot lead them on to further checks.
  ASSERT_TRUE(run.wait_for_err("press F6 or Ctrl+C to stop")) << run.err();
  test::X11Client client;
  // The recording's listeners start on its worker: three live contexts are
  // the F6 hotkey's, then the recording's buttons and modifier keys.
  ASSERT_TRUE(test::eventually([&] { return client.live_record_contexts(run.pid()) >= 3; }, 20s))
      << run.err();
  // A hand's pace between clicks, as the recording is used.
  auto click = [&](int x, int y, unsigned button) {
    client.click(x, y, button);
    std::this_thread::sleep_for(200ms);
  };
  click(800, 200, 1);
  client.key(XK_Shift_L, true);
  // Keys and presses reach the recording on two listeners; a person holds
  // Shift a moment before clicking, and so does this test.
  std::this_thread::sleep_for(200ms);
  click(810, 210, 1);
  client.key(XK_Shift_L, false);
  click(820, 220, 3);
  stop(run, client);
  ASSERT_EQ(run.wait(), expected_status) << run.err();
  // Standard output carries just the number of steps. Three clicks were made, so neither the Shift
  // key nor the way of stopping may be counted as a step.
  EXPECT_EQ(run.out(), "3\n");

  auto parsed = steps::read_json(slurp(folder / "out.json"));
  ASSERT_TRUE(parsed.ok) << steps::describe(parsed.error);
  const auto& list = parsed.value.as_array();
  ASSERT_EQ(list.size(), 3u);
  // The Shift click keeps its left button, as the modifier shows in the action type alone.
  const std::vector<std::tuple<int, int, std::string, std::string>> expected = {
      {800, 200, "Button.left", "Left Click"},
      {810, 210, "Button.left", "Shift Click"},
      {820, 220, "Button.right", "Right Click"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& step = list[i].as_object();
    EXPECT_EQ(step.find("x")->as_int(), std::get<0>(expected[i]));
    EXPECT_EQ(step.find("y")->as_int(), std::get<1>(expected[i]));
    EXPECT_EQ(step.find("button")->as_string(), std::get<2>(expected[i]));
    EXPECT_EQ(step.find("action_type")->as_string(), std::get<3>(expected[i]));
    // The delay depends on the timing of the run, so no value is expected, only that it is written
    // as a floating-point number.
    EXPECT_TRUE(step.find("delay_before_this_click")->is_float());
  }
  EXPECT_FALSE(fs::exists(folder / "my_first_script.json"));
}

TEST_F(CommandLine, RecordStoppedByF6WritesTheSteps) {
  record_and_stop([](ProgramRun&, test::X11Client& client) { client.tap(XK_F6); }, 0, folder_);
}

// Being told to terminate must not lose the recording: the same three steps are expected in the
// file, with status 128 plus SIGTERM, which is 15, making 143.
TEST_F(CommandLine, RecordStoppedBySigtermWritesTheSteps) {
  record_and_stop([](ProgramRun& run, test::X11Client&) { run.signal(SIGTERM); }, 143, folder_);
}

// Presses a combination through XTEST: modifiers down, the key, modifiers up.
void press_keys(test::X11Client& client, const std::vector<KeySym>& keys) {
  // Keys go down in the order given, so callers list the modifiers first. The reverse order below
  // lifts the main key while the modifiers are still held.
  for (KeySym key : keys) client.key(key, true);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) client.key(*it, false);
}

TEST_F(CommandLine, PlayStopsOnTheSavedPlayKeyOrTheOneGivenForTheRun) {
  struct Case {
    const char* settings;
    std::vector<std::string> options;
    std::vector<KeySym> stop;
    const char* said;  // the run's end, naming the key that cut it short
  };
  const Case cases[] = {
      {"[hotkeys]\nplay=Ctrl+Alt+P\n",
       {},
       {XK_Control_L, XK_Alt_L, XK_p},
       "Stopped: Ctrl+Alt+P pressed.\n"},
      {"[hotkeys]\nplay=F8\n", {"--stop-key", "F10"}, {XK_F10}, "Stopped: F10 pressed.\n"},
      {"", {"--stop-key=super+f9"}, {XK_Super_L, XK_F9}, "Stopped: Super+F9 pressed.\n"},
  };
  write("shift.json",
        R"([{"x": 730, "y": 150, "action_type": "Left Click", "delay_before_this_click": 0}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings + std::string(" ") + (c.options.empty() ? "" : c.options.back()));
    write_settings(c.settings);
    Observer observer;
    std::vector<std::string> args = {"play", "shift.json", "--repeat", "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRun run(folder_, args);
    ASSERT_TRUE(observer.wait_for_presses(2, 30s)) << run.err();
    test::X11Client client;
    // F6, F9 and the saved key do not stop it: the clicks go on after them.
    for (KeySym other : {XK_F6, XK_F8, XK_F9}) client.tap(other);
    const std::size_t after = observer.presses().size();
    ASSERT_TRUE(observer.wait_for_presses(after + 2, 30s)) << run.err();
    press_keys(client, c.stop);
    EXPECT_EQ(run.wait(), 0) << run.err();
    EXPECT_NE(run.err().find(c.said), std::string::npos) << run.err();
    EXPECT_EQ(run.err().find("Playback finished!"), std::string::npos) << run.err();
  }
}

TEST_F(CommandLine, RecordStopsOnTheKeyGivenAndSaysWhichItIs) {
  write_settings("[hotkeys]\nrecord=Ctrl+Alt+R\n");
  {
    ProgramRun run(folder_, {"record", "saved.json"});
    ASSERT_TRUE(run.wait_for_err("press Ctrl+Alt+R or Ctrl+C to stop")) << run.err();
    test::X11Client client;
    // The right Control key is pressed although the setting just says Ctrl, so either side has to
    // work.
    press_keys(client, {XK_Control_R, XK_Alt_L, XK_r});
    EXPECT_EQ(run.wait(), 0) << run.err();
    // Nothing was clicked, so the count is zero and the keys of the combination have left no step
    // behind.
    EXPECT_EQ(run.out(), "0\n");
  }
  {
    // Record=Ctrl+Alt+R is still in the settings, so this also shows that the option wins over the
    // saved key.
    ProgramRun run(folder_, {"record", "--stop-key", "Pause", "given.json"});
    ASSERT_TRUE(run.wait_for_err("press Pause or Ctrl+C to stop")) << run.err();
    test::X11Client client;
    client.tap(XK_Pause);
    EXPECT_EQ(run.wait(), 0) << run.err();
    // The file is written even though the recording holds no steps.
    EXPECT_TRUE(fs::exists(folder_ / "given.json"));
  }
}

TEST_F(CommandLine, AStopKeyThatCannotBeOneExitsTwoWithTheReason) {
  write("script.json", three_steps);
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"play", "script.json", "--stop-key", "Foo"}, "--stop-key: 'Foo' is not a key name"},
      {{"play", "script.json", "--stop-key", "A"}, "it needs Ctrl, Alt or Super"},
      {{"play", "script.json", "--stop-key=Ctrl+"}, "has no key besides"},
      {{"play", "script.json", "--stop-key"}, "missing value after '--stop-key'"},
      {{"record", "out.json", "--stop-key", "Escape"}, "Escape cannot be a hotkey"},
      {{"record", "--stop-key", "Hyper+F1", "out.json"},
       "'Hyper' is not Ctrl, Alt, Shift or Super"},
  };
  for (const Case& c : cases) {
    ProgramRun run(folder_, c.args);
    EXPECT_EQ(run.wait(), 2) << c.reason;
    EXPECT_NE(run.err().find(c.reason), std::string::npos) << run.err();
  }
  // The stop key is refused before any recording starts, so the record cases must not have left a
  // file.
  EXPECT_FALSE(fs::exists(folder_ / "out.json"));
}

TEST_F(CommandLine, HelpTellsOfTheStopKey) {
  ProgramRun run(folder_, {"--help"});
  EXPECT_EQ(run.wait(), 0);
  EXPECT_NE(run.out().find("--stop-key KEY"), std::string::npos) << run.out();
}

}  // namespace
