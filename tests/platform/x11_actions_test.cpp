// The X11 injector's wheel, buttons, keys and typing, read back from a Qt
// window under an X server of the test's own, as a user's application sees
// them.

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input.h"
#include "support/injected_actions.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/work_folder.h"
#include "support/x11_client.h"

namespace {

using namespace std::chrono_literals;

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keyboard map as the server has it now.
std::vector<KeySym> keyboard_map(Display* display) {
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(display, &min, &max);
  KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per);
  std::vector<KeySym> map(syms, syms + (max - min + 1) * per);
  XFree(syms);
  return map;
}

class X11Actions : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::PrivateXvfb();
    work_ = new test::WorkFolder("tumblewick-x11-actions", test::WorkFolder::Enter::no);
    log_ = work_->path() / "window.txt";
    int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The window's output goes to the log: stdout is the one it keeps.
    int saved = dup(1);
    dup2(out, 1);
    window_ = test::spawn({TUMBLEWICK_BINARY_DIR "/tests/native_press_window"},
                          test::environment_with({"QT_QPA_PLATFORM=xcb"}, {"WAYLAND_DISPLAY"}), {},
                          1);
    dup2(saved, 1);
    close(saved);
    close(out);
    backend_ = platform::make_input_backend().release();
  }
  static void TearDownTestSuite() {
    delete backend_;
    kill(window_, SIGTERM);
    waitpid(window_, nullptr, 0);
    delete work_;
    delete xvfb_;
  }
  void SetUp() override {
    ASSERT_TRUE(
        test::eventually([] { return read_whole(log_).find("ready") != std::string::npos; }, 30s))
        << read_whole(log_);
  }
  static inline test::PrivateXvfb* xvfb_ = nullptr;
  static inline test::WorkFolder* work_ = nullptr;
  static inline std::filesystem::path log_;
  static inline pid_t window_ = 0;
  static inline platform::InputBackend* backend_ = nullptr;
};

TEST_F(X11Actions, EachActionReachesTheWindowAsPlayed) {
  ASSERT_TRUE(backend_->unavailable_reason().empty()) << backend_->unavailable_reason();
  test::X11Client client;
  const std::vector<KeySym> map_before = keyboard_map(client.get());
  for (const test::InjectedAction& action : test::injected_actions()) {
    SCOPED_TRACE(action.name);
    const std::size_t start = read_whole(log_).size();
    action.act(backend_->injector());
    auto seen = [&] {
      const std::string added = read_whole(log_).substr(start);
      return action.typed ? std::vector<std::string>{test::typed_into(added)}
                          : test::log_lines(added, action.kinds);
    };
    test::eventually([&] { return seen() == action.expected; }, 10s);
    EXPECT_EQ(seen(), action.expected);
    EXPECT_FALSE(client.any_key_down());
    // A character that the layout lacks borrowed a keycode for the moment.
    EXPECT_EQ(keyboard_map(client.get()), map_before);
  }
}

TEST_F(X11Actions, TextThatCannotBeTypedIsRefusedBeforeAnyKey) {
  const std::size_t start = read_whole(log_).size();
  for (const char* text : {"ok\xff", "ok\x01", "ok\xc0\xaf"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(backend_->injector().type_text(text), platform::InputError);
  }
  EXPECT_THROW(backend_->injector().press_keys(platform::KeyCombination("Nonsense")),
               platform::InputError);
  // Control: a text that can be typed lands after them, and only it.
  backend_->injector().type_text("fine");
  EXPECT_TRUE(test::eventually(
      [&] { return test::typed_into(read_whole(log_).substr(start)) == "fine"; }, 10s))
      << read_whole(log_).substr(start);
}

}  // namespace
