#pragma once
// What XTEST holds down stays down after its client has gone, and so does a
// keycode lent to a character; sway keeps a killed client's virtual keys and
// modifiers down too. After SIGKILL no handler of the program runs to let go
// of them. So the injector tells a guard, a process of its own
// forked at its first press with a connection of its own to the display
// server, of each press before it goes out, of each release once the server
// has it, and of each keycode lent and given back. When the guard's socket
// closes, however the program ended, the guard lets go of what it was not
// told is up and empties the lent keycodes, unless the program's last word
// was that nothing is held; then it ends. Nothing the program let go of
// itself is released again. The backend brings the line and the release, so
// that another display server's injector can have a guard too.

#include <sys/types.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// What is still held when the program has gone, by the backend's own
// numbers (X keycodes and buttons, or evdev codes).
struct GuardHeld {
  bool keys[1024];
  bool buttons[1024];
  std::uint8_t lent[256];        // the keymap row's width of a lent keycode, or 0
  std::size_t read_from_server;  // bytes the guard has read from its connection
};

// The guard's own connection to the display server, made by the backend
// before the guard is forked and never used by the program afterwards.
struct GuardLine {
  int fd = -1;
  std::uint32_t ids[3] = {};  // what the release needs to address the server
  // Whether the guard reads and drops what the server sends meanwhile (X11,
  // whose MappingNotify reaches every client); otherwise it is left for the
  // release to read from the start, as Wayland's messages must be.
  bool drop_events = true;
  // Runs in the guard: lets go of `held` on the line and waits until the
  // server has it. Async-signal-safe: the guard is forked from a program with
  // threads and never exec'd.
  void (*release)(const GuardLine& line, const GuardHeld& held) noexcept = nullptr;
};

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
    Word word = Word::all_clear;
    std::uint8_t width = 0;  // of a lent keycode's row
    std::uint16_t code = 0;  // below 1024
    Note() = default;
    constexpr Note(Word w, unsigned c, unsigned row_width = 0)
        : word(w), width(static_cast<std::uint8_t>(row_width)),
          code(static_cast<std::uint16_t>(c)) {}
  };

  // `connect` makes the guard's line, on the injector's thread, when a guard
  // starts; nothing when it cannot.
  explicit ReleaseGuard(std::function<std::optional<GuardLine>()> connect)
      : connect_(std::move(connect)) {}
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

  std::function<std::optional<GuardLine>()> connect_;
  int fd_ = -1;
  pid_t pid_ = 0;
  bool failed_ = false;  // the guard could not be started: not tried at every press
  // What the guard has been told is held, to tell a new guard.
  std::bitset<1024> keys_;
  std::bitset<1024> buttons_;
  std::array<std::uint8_t, 256> lent_{};
};

// The socket of the guard under way, or -1: the signal handlers' release
// says "all clear" on it once the server has their releases.
int release_guard_socket() noexcept;

}  // namespace platform
