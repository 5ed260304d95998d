#pragma once
// X requests written straight to a connection's socket, behind Xlib's back:
// what a signal handler and the release guard may still do, where Xlib (its
// locks, its allocations) is out of bounds. Each is async-signal-safe.
//
// Such a connection is no longer Xlib's to use: Xlib would number its next
// request as if these had never been sent.

namespace platform::x11::raw {

// A key (KeyRelease) or button (ButtonRelease) let go of through XTEST.
void fake_release(int fd, int xtest_opcode, int type, int detail) noexcept;

// Empties `code` in the keyboard map, `width` keysyms wide: how a keycode
// lent to a character is given back, since only a key that had nothing on it
// is ever lent.
void clear_keycode(int fd, int code, int width) noexcept;

// Sends a request that has a reply and waits for it, skipping the events and
// errors before it; gives up after a second. The server drops a client whose
// socket has hung up without reading what is left in it, so whoever is about
// to end waits for this before it goes. `skip` is how many bytes of a 32-byte
// event or error have been read already.
void await_round_trip(int fd, int skip = 0) noexcept;

}  // namespace platform::x11::raw
