#pragma once
// Whether the compositor's seat offers clients a pointer. A desktop with no
// mouse plugged in (a headless or remote machine, a touch-only kiosk) has
// none until a virtual device of a remote control session appears; a click
// that comes before the windows have their pointer is lost.

#include <chrono>
#include <memory>

namespace platform::wayland {

class SeatPointer {
public:
  // Connects to the compositor of WAYLAND_DISPLAY and reads the seats'
  // capabilities. Where it cannot, it knows nothing and waits for nothing.
  SeatPointer();
  ~SeatPointer();
  SeatPointer(const SeatPointer&) = delete;
  SeatPointer& operator=(const SeatPointer&) = delete;

  // False when some seat offers a pointer, or when nothing could be read.
  bool lacks_pointer() const;
  // Waits, up to `deadline`, until a seat offers a pointer and every client
  // has had the time to take it; false when none came.
  bool wait_for_pointer(std::chrono::milliseconds deadline);

  struct State;  // the connection and its seats, in seat_pointer.cpp

private:
  std::unique_ptr<State> state_;
};

}  // namespace platform::wayland
