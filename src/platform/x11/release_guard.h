#pragma once
// What XTEST holds down stays down on the X server after its client has
// gone, and so does a keycode lent to a character; after SIGKILL no handler
// of the program runs to let go of them. So the injector tells a guard, a
// process of its own forked at the first press with an X connection of its
// own, of each press before it goes out and of each release once the server
// has it, and of each keycode lent and given back. When the guard's socket
// closes, however the program ended, the guard lets go of what it was not
// told is up and empties the lent keycodes, unless the program's last word
// was that nothing is held; then it ends. Nothing the program let go of
// itself is released again.

#include <sys/types.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace platform::x11 {

class ReleaseGuard {
public:
  enum class Word : std::uint8_t {
    key_down = 1,
    key_up,
    button_down,
    button_up,
    lent,      // a keycode given a character, with its row's width
    returned,  // that keycode empty again
    all_clear,
  };
  struct Note {
    Word word;
    std::uint8_t code;
    std::uint8_t width = 0;
    std::uint8_t unused = 0;
  };

  ReleaseGuard() = default;
  // Says "all clear" and lets the guard end.
  ~ReleaseGuard();
  ReleaseGuard(const ReleaseGuard&) = delete;
  ReleaseGuard& operator=(const ReleaseGuard&) = delete;

  // One write to the guard's socket, no round trip. A press or a lent keycode
  // starts the guard when none runs (once more after a guard that died, with
  // what is held now). Never throws: without a guard the program still lets
  // go of everything on every way out it sees.
  void tell(const std::vector<Note>& notes) noexcept;
  void tell(Note note) noexcept { tell(std::vector<Note>{note}); }

  // The guard's process, or 0; for tests.
  pid_t pid() const { return pid_; }

private:
  bool start() noexcept;
  void stop() noexcept;
  void keep(const Note& note) noexcept;

  int fd_ = -1;
  pid_t pid_ = 0;
  bool failed_ = false;  // the guard could not be started: not tried at every press
  // What the guard has been told is held, to tell a new guard.
  std::bitset<256> keys_;
  std::bitset<256> buttons_;
  std::array<std::uint8_t, 256> lent_{};
};

// The socket of the guard under way, or -1: the signal handlers' release
// says "all clear" on it once the server has their releases.
int release_guard_socket() noexcept;

}  // namespace platform::x11
