// The input backend is chosen at start-up from the session: X11 in an X11
// session; in a Wayland session the compositors' native backends (wlroots,
// KWin, GNOME) first and X11 through Xwayland last; TUMBLEWICK_INPUT_BACKEND forces one.

#include <gtest/gtest.h>

#include "platform/backends.h"

namespace {

using platform::BackendKind;

// Checks how plan_backends turns a forced name, a Wayland display name and a session type into an
// ordered list of backends, and what make_input_backend returns when no backend can work. The
// first two tests pass the three strings directly. The last two go through environment variables,
// which belong to the whole process, so they change them just around the call.
TEST(BackendChoice, SessionAndForcedNamePickTheOrder) {
  struct Case {
    const char* forced;
    const char* wayland_display;
    const char* session_type;
    std::vector<BackendKind> order;
    bool wayland_session;
  };
  // A forced name leaves that one backend in the list but does not change wayland_session: "x11"
  // with "wayland-0" gives x11 alone and still true. An empty string counts as unset, both for the
  // forced name and for the display, so "" with "tty" is no Wayland session.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {BackendKind::x11}, false},
      {nullptr, nullptr, "x11", {BackendKind::x11}, false},
      {nullptr, "", "tty", {BackendKind::x11}, false},
      {nullptr,
       "wayland-0",
       nullptr,
       {BackendKind::wlroots, BackendKind::kwin, BackendKind::gnome, BackendKind::x11},
       true},
      {nullptr,
       "/run/user/1000/wayland-1",
       "wayland",
       {BackendKind::wlroots, BackendKind::kwin, BackendKind::gnome, BackendKind::x11},
       true},
      // A Wayland session whose socket name is not passed on still is one.
      {nullptr,
       nullptr,
       "wayland",
       {BackendKind::wlroots, BackendKind::kwin, BackendKind::gnome, BackendKind::x11},
       true},
      {"",
       "wayland-0",
       nullptr,
       {BackendKind::wlroots, BackendKind::kwin, BackendKind::gnome, BackendKind::x11},
       true},
      {"x11", "wayland-0", "wayland", {BackendKind::x11}, true},
      {"wlroots", nullptr, nullptr, {BackendKind::wlroots}, false},
      {"kwin", nullptr, nullptr, {BackendKind::kwin}, false},
      {"gnome", "wayland-0", nullptr, {BackendKind::gnome}, true},
      {"null", "wayland-0", nullptr, {BackendKind::null}, true},
  };
  for (const Case& c : cases) {
    // Null becomes "-" because a std::string cannot be built from a null pointer.
    SCOPED_TRACE(std::string(c.forced ? c.forced : "-") + " " +
                 (c.wayland_display ? c.wayland_display : "-") + " " +
                 (c.session_type ? c.session_type : "-"));
    const auto plan = platform::plan_backends(c.forced, c.wayland_display, c.session_type);
    EXPECT_EQ(plan.order, c.order);
    EXPECT_EQ(plan.wayland_session, c.wayland_session);
    EXPECT_TRUE(plan.error.empty()) << plan.error;
  }
}

TEST(BackendChoice, AnUnknownForcedNameIsRefusedSayingWhich) {
  // Names must match exactly: a capital letter, a session type or a trailing space is enough to
  // make one unknown.
  for (const char* name : {"X11", "wayland", "kwin "}) {
    SCOPED_TRACE(name);
    const auto plan = platform::plan_backends(name, nullptr, nullptr);
    EXPECT_TRUE(plan.order.empty());
    // The quotes are part of what is looked for, so the message shows the trailing space of "kwin
    // ".
    EXPECT_NE(plan.error.find(std::string("\"") + name + "\""), std::string::npos) << plan.error;
    EXPECT_NE(plan.error.find("x11, wlroots, kwin, gnome or null"), std::string::npos)
        << plan.error;
  }
}

TEST(BackendChoice, ForcedNullAndUnknownNamesGiveABackendThatSaysWhy) {
  struct Case {
    const char* forced;
    const char* mentions;
  };
  const Case cases[] = {{"null", "\"null\""}, {"bogus", "\"bogus\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forced);
    setenv("TUMBLEWICK_INPUT_BACKEND", c.forced, 1);
    auto backend = platform::make_input_backend();
    unsetenv("TUMBLEWICK_INPUT_BACKEND");
    const std::string reason = backend->unavailable_reason();
    EXPECT_NE(reason.find(c.mentions), std::string::npos) << reason;
    // Even an unknown name yields a backend object whose injector can be fetched; the failure
    // comes as an exception when it is used.
    EXPECT_THROW(backend->injector().click(1, 1, platform::left_button), platform::InputError);
    EXPECT_FALSE(backend->wayland_native());
  }
}

TEST(BackendChoice, AWaylandSessionWithoutACompositorFallsBackToX11AndSaysSo) {
  // No compositor answers here: the native backend is out, X11 (no display
  // either) explains both.
  setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-9", 1);
  const char* display = std::getenv("DISPLAY");
  // The text is copied before unsetenv, since the pointer from getenv need not stay valid once the
  // environment changes.
  const std::string old_display = display ? display : "";
  unsetenv("DISPLAY");
  auto backend = platform::make_input_backend();
  unsetenv("WAYLAND_DISPLAY");
  // An unset DISPLAY was recorded as empty, so it stays unset here instead of coming back as an
  // empty value.
  if (!old_display.empty()) setenv("DISPLAY", old_display.c_str(), 1);
  const std::string reason = backend->unavailable_reason();
  EXPECT_NE(reason.find("Wayland compositor"), std::string::npos) << reason;
  EXPECT_NE(reason.find("X display"), std::string::npos) << reason;
}

}  // namespace
