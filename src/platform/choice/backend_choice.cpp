// The one place that chooses the input backend, at start-up.

#include <cstdlib>
#include <string_view>

#include "platform/backends.h"

namespace platform {
namespace {

// A variable that is exported but empty counts as unset, the same as an absent one, so
// TUMBLEWICK_INPUT_BACKEND="" forces nothing.
bool is_set(const char* value) { return value && *value; }

// X11 through Xwayland inside a Wayland session: it works for X11 windows
// only, and the window says so.
class XwaylandBackend final : public InputBackend {
public:
  // Takes ownership of a backend that must not be null, since the methods below forward to it
  // unchecked. Only the session notice is this class's own.
  XwaylandBackend(std::unique_ptr<InputBackend> x11, std::string notice)
      : x11_(std::move(x11)), notice_(std::move(notice)) {}
  std::string unavailable_reason() const override { return x11_->unavailable_reason(); }
  std::unique_ptr<Listener> listen_mouse(MouseHandlers h) override {
    return x11_->listen_mouse(std::move(h));
  }
  std::unique_ptr<Listener> listen_keys(KeyHandlers h) override {
    return x11_->listen_keys(std::move(h));
  }
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    return x11_->listen_hotkeys(std::move(table));
  }
  Injector& injector() override { return x11_->injector(); }
  void disable_failsafe() override { x11_->disable_failsafe(); }
  std::string session_notice() const override { return notice_; }

private:
  std::unique_ptr<InputBackend> x11_;
  std::string notice_;
};

}  // namespace

// Reads nothing but its arguments, so the same three strings give the same plan. The session type
// is compared exactly and matters only when wayland_display is null or empty.
BackendPlan plan_backends(const char* forced, const char* wayland_display,
                          const char* session_type) {
  BackendPlan plan;
  // Settled before the forced name is looked at, because a forced "x11" inside a Wayland session
  // must still be recognised as running through Xwayland.
  plan.wayland_session = is_set(wayland_display) ||
                         (session_type && std::string_view(session_type) == "wayland");
  // A forced name gives an order of one entry, so a failure of that backend is reported and no
  // other is tried in its place.
  if (is_set(forced)) {
    const std::string_view name = forced;
    if (name == "x11")
      plan.order = {BackendKind::x11};
    else if (name == "wlroots")
      plan.order = {BackendKind::wlroots};
    else if (name == "kwin")
      plan.order = {BackendKind::kwin};
    else if (name == "gnome")
      plan.order = {BackendKind::gnome};
    else if (name == "null")
      plan.order = {BackendKind::null};
    else
      plan.error =
          "TUMBLEWICK_INPUT_BACKEND is \"" + std::string(name) +
          "\", which names no input backend (x11, wlroots, kwin, gnome or null), so recording, "
          "hotkeys, picking and playback will not work.";
    return plan;
  }
  if (plan.wayland_session)
    plan.order = {BackendKind::wlroots, BackendKind::kwin, BackendKind::gnome, BackendKind::x11};
  else
    plan.order = {BackendKind::x11};
  return plan;
}

// Walks the plan and returns the first backend that can be made. Native factories that return
// nullptr leave their reason in native_missing, which ends up in the notice or the refusal the
// user gets.
std::unique_ptr<InputBackend> make_input_backend() {
  const BackendPlan plan = plan_backends(std::getenv("TUMBLEWICK_INPUT_BACKEND"),
                                         std::getenv("WAYLAND_DISPLAY"),
                                         std::getenv("XDG_SESSION_TYPE"));
  // Has to come before the loop: with an error the order is empty, and the loop would fall through
  // without the message.
  if (!plan.error.empty()) return make_null_backend(plan.error);
  std::string native_missing;
  for (BackendKind kind : plan.order) {
    switch (kind) {
      case BackendKind::null:
        return make_null_backend(
            "TUMBLEWICK_INPUT_BACKEND is \"null\": this run has no global input, so recording, "
            "hotkeys, picking and playback will not work.");
      case BackendKind::wlroots: {
        std::string why_not;
        if (auto backend = make_wlroots_backend(why_not)) return backend;
        native_missing = why_not;
        break;
      }
      case BackendKind::kwin: {
        // Starts empty for this attempt, so that text in it afterwards can only come from this
        // factory. With reason A from wlroots, a KWin reason K leaves K, and silence leaves A.
        std::string why_not;
        if (auto backend = make_kwin_backend(why_not)) return backend;
        // KWin's own reason replaces the general one; on another
        // compositor the reason stays that of the wlroots backend.
        if (!why_not.empty()) native_missing = why_not;
        break;
      }
      case BackendKind::gnome: {
        std::string why_not;
        if (auto backend = make_gnome_backend(why_not)) return backend;
        // An earlier native backend's reason says more about another desktop.
        if (native_missing.empty()) native_missing = why_not;
        break;
      }
      case BackendKind::x11: {
        auto backend = make_x11_backend();
        // Outside Wayland the X11 backend is returned even when it cannot work, as it carries its
        // own reason.
        if (!plan.wayland_session) return backend;
        // The last resort in a Wayland session, or the one asked for there.
        if (!backend->unavailable_reason().empty())
          return make_null_backend(native_missing.empty()
                                       ? backend->unavailable_reason()
                                       : native_missing + " " + backend->unavailable_reason());
        // With "x11" forced no native backend was tried, so the notice opens with "This is a
        // Wayland session."; after the unforced order it opens with the native reason kept above.
        return std::make_unique<XwaylandBackend>(
            std::move(backend),
            (native_missing.empty() ? std::string("This is a Wayland session.") : native_missing) +
                " Tumblewick works through Xwayland instead: it sees and clicks X11 windows "
                "only, not the native Wayland windows of this desktop, and F6 and F9 work only "
                "while an X11 window has the keyboard focus.");
      }
    }
  }
  // Reached when a forced native backend could not be made; an unforced order ends in X11, whose
  // case always returns.
  return make_null_backend(native_missing);
}

}  // namespace platform
