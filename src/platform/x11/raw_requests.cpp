#include "platform/x11/raw_requests.h"

#include <X11/Xproto.h>
#include <X11/extensions/xtestproto.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform::x11::raw {
namespace {

void write_all(int fd, const void* data, std::size_t size) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The widest keyboard map row a server sends is 255 keysyms.
constexpr int WIDEST_ROW = 255;

}  // namespace

void fake_release(int fd, int xtest_opcode, int type, int detail) noexcept {
  xXTestFakeInputReq request;
  std::memset(&request, 0, sizeof request);
  request.reqType = static_cast<CARD8>(xtest_opcode);
  request.xtReqType = X_XTestFakeInput;
  request.length = sz_xXTestFakeInputReq / 4;
  request.type = static_cast<BYTE>(type);
  request.detail = static_cast<BYTE>(detail);
  request.deviceid = 0;  // the core keyboard or pointer
  write_all(fd, &request, sizeof request);
}

void clear_keycode(int fd, int code, int width) noexcept {
  if (width < 1 || width > WIDEST_ROW || code < 8 || code > 255) return;
  struct {
    xChangeKeyboardMappingReq head;
    CARD32 keysyms[WIDEST_ROW];  // NoSymbol
  } request;
  std::memset(&request, 0, sizeof request);
  request.head.reqType = X_ChangeKeyboardMapping;
  request.head.keyCodes = 1;
  request.head.firstKeyCode = static_cast<CARD8>(code);
  request.head.keySymsPerKeyCode = static_cast<CARD8>(width);
  request.head.length = static_cast<CARD16>(sz_xChangeKeyboardMappingReq / 4 + width);
  write_all(fd, &request, sz_xChangeKeyboardMappingReq + 4 * static_cast<std::size_t>(width));
}

void await_round_trip(int fd, int skip) noexcept {
  xReq sync;  // GetInputFocus: the cheapest request that has a reply
  std::memset(&sync, 0, sizeof sync);
  sync.reqType = X_GetInputFocus;
  sync.length = 1;
  write_all(fd, &sync, sizeof sync);

  unsigned char response[32];
  std::size_t have = skip > 0 && skip < 32 ? static_cast<std::size_t>(skip) : 0;
  bool started = have == 0;  // the part read before is of no reply of ours
  for (int waits = 0; waits < 100;) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, 10);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) {
      ++waits;
      continue;
    }
    const ssize_t n = ::read(fd, response + have, sizeof response - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    have += static_cast<std::size_t>(n);
    if (have < sizeof response) continue;
    // Replies to GetInputFocus are 32 bytes; so are errors and the events
    // that nobody selected (MappingNotify reaches every client).
    if (started && response[0] == X_Reply) return;
    started = true;
    have = 0;
  }
}

}  // namespace platform::x11::raw
