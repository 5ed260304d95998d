// The command line's stand-in for the window: a status that names one of the
// window's buttons names the keys that stop the run instead.

#include <gtest/gtest.h>

#include <string>

#include "app/console_window.h"

namespace {

struct StatusCase {
  const char* status;
  const char* printed;
};

class ConsoleStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ConsoleStatus, NamesTheKeysWhereTheWindowNamesAButton) {
  app::ConsoleSettings settings;
  settings.stop_keys = "F6 or Ctrl+C";
  app::ConsoleWindow console(settings);
  ::testing::internal::CaptureStderr();
  console.set_status(GetParam().status);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(GetParam().printed) + "\n");
  EXPECT_EQ(console.status_text(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ConsoleStatus,
    ::testing::Values(StatusCase{"Recording... click around, then press Stop Recording",
                                 "Recording... click around, then press F6 or Ctrl+C to stop"},
                      // The Wayland status names the hotkey beside the button: said once.
                      StatusCase{"Recording clicks (Wayland)... press Stop Recording or F6",
                                 "Recording clicks (Wayland)... press F6 or Ctrl+C to stop"},
                      StatusCase{"Playing run 3 (infinite - press Stop to end)",
                                 "Playing run 3 (infinite - press F6 or Ctrl+C to end)"},
                      StatusCase{"Playback finished!", "Playback finished!"}));

}  // namespace
