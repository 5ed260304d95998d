// Without a display, RECORD or XTEST the backend says what is missing and every
// use of it fails with that reason; nothing crashes or hangs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"
#include "support/private_xvfb.h"

namespace {

using platform::InputError;
using platform::Key;
using platform::Listen;

// Takes the backend's own reason as the yardstick: it must contain `mentions`, and each listener
// kind, a click and a key press must then throw an InputError whose text equals that reason in
// full.
void expect_unavailable(platform::InputBackend& backend, const std::string& mentions) {
  const std::string reason = backend.unavailable_reason();
  EXPECT_NE(reason.find(mentions), std::string::npos) << reason;
  auto throws_reason = [&](auto&& use) {
    try {
      // Reaching the line after this call means nothing was thrown, which is recorded as a
      // failure; the checks after it still run.
      use();
      ADD_FAILURE() << "no InputError";
    } catch (const InputError& error) {
      EXPECT_EQ(error.what(), reason);
    }
  };
  auto on_click = [](int, int, platform::MouseButton, bool, double) { return Listen::go_on; };
  throws_reason([&] { backend.listen_mouse({on_click, {}}); });
  throws_reason([&] { backend.listen_keys({[](Key) { return Listen::go_on; }, {}}); });
  throws_reason([&] { backend.listen_hotkeys({{Key::f6, [] {}}}); });
  throws_reason([&] { backend.injector().click(1, 1, platform::left_button); });
  throws_reason([&] { backend.injector().key_down(platform::ModifierKey::shift); });
  // Called outside `throws_reason` because it must not throw: cleaning up with no key held has to
  // work even on a backend that can do nothing else.
  backend.injector().release_held_keys();
}

TEST(UnavailableBackend, ServerWithoutAnExtensionIsReported) {
  // Xvfb turns RECORD and XTEST off together, whichever is named.
  const std::pair<const char*, const char*> cases[] = {{"RECORD", "RECORD"}, {"XTEST", "XTEST"}};
  for (auto [extension, mentions] : cases) {
    SCOPED_TRACE(extension);
    test::PrivateXvfb xvfb({"-extension", extension});
    auto backend = platform::make_input_backend();
    expect_unavailable(*backend, mentions);
  }
}

TEST(UnavailableBackend, NoDisplayIsReported) {
  // Holds a copy, since the setenv and unsetenv calls below may invalidate the pointer that getenv
  // returned. An empty optional means DISPLAY was not set, and the end of the test then unsets it
  // again.
  std::optional<std::string> old;
  if (const char* d = std::getenv("DISPLAY")) old = d;
  for (const char* display : {static_cast<const char*>(nullptr), ":65000"}) {
    SCOPED_TRACE(display ? display : "unset");
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    auto backend = platform::make_input_backend();
    expect_unavailable(*backend, "X display");
  }
  if (old)
    setenv("DISPLAY", old->c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace
