#pragma once
// What the compositors' suites check once a playback of clicks at one picked
// point has reported its stop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/overlay_picks.h"
#include "support/poll.h"
#include "wayland/headless_sway.h"

namespace wayland_test {

// The user's own click at a mark of its own comes after every click of the
// playback, and the playback clicked, at least twice, only at `picked`.
template <class Window>
void expect_the_users_click_after_the_playback(const Window& window, test::UserPointer& pointer,
                                               test::Point picked) {
  const test::Point mark{40, 50};
  pointer.click(mark);
  ASSERT_TRUE(eventually(
      [&] {
        const auto presses = window.presses();
        return !presses.empty() && presses.back() == Press{mark.x, mark.y, "left", "none"};
      },
      20s))
      << window.output();
  std::vector<Press> presses = window.presses();
  presses.pop_back();
  EXPECT_GE(presses.size(), 2u);
  EXPECT_EQ(presses, std::vector<Press>(presses.size(), Press{picked.x, picked.y, "left", "none"}))
      << window.output();
}

}  // namespace wayland_test
