#pragma once
// The input backends that one build carries, and the choice between them at
// start-up. Only the choice (platform/choice) calls these factories.

#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform {

enum class BackendKind { x11, wlroots, kwin, gnome, null };

// The backends to try, best first, for the session that the environment
// describes. `forced` is TUMBLEWICK_INPUT_BACKEND ("x11", "wlroots",
// "kwin", "gnome" or "null"); a Wayland session is one with WAYLAND_DISPLAY set or
// XDG_SESSION_TYPE "wayland". A forced name that names no backend leaves the
// order empty and `error` says why.
struct BackendPlan {
  std::vector<BackendKind> order;
  bool wayland_session = false;
  std::string error;
};
BackendPlan plan_backends(const char* forced, const char* wayland_display,
                          const char* session_type);

// X11 through RECORD and XTEST; when it cannot work, a backend that says why.
std::unique_ptr<InputBackend> make_x11_backend();

// The native backend of wlroots compositors (sway and kin); nullptr when the
// compositor does not offer virtual pointers, with `why_not` saying so.
std::unique_ptr<InputBackend> make_wlroots_backend(std::string& why_not);

// The native backend of KWin (KDE Plasma); nullptr when the compositor is not
// KWin (`why_not` left as it was) or when KWin gives this program no way to
// inject (`why_not` saying so).
std::unique_ptr<InputBackend> make_kwin_backend(std::string& why_not);

// The native backend of GNOME, through mutter's remote desktop service on the
// session bus; nullptr when the session bus has none (`why_not` saying so).
std::unique_ptr<InputBackend> make_gnome_backend(std::string& why_not);

// A backend that refuses everything with `reason`.
std::unique_ptr<InputBackend> make_null_backend(std::string reason);

}  // namespace platform
