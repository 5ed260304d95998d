#include "platform/wayland/capture_layer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "platform/input_lost.h"
#include "platform/services.h"
#include "platform/wayland/evdev_codes.h"
#include "platform/wayland/outputs.h"
// The layer shell names a request's argument "namespace", a word of C++.
#include <stddef.h>
#include <stdint.h>
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace platform::wayland {

// ---------------------------------------------------------------- modifiers

class HubListener final : public Listener {
public:
  HubListener(std::shared_ptr<ModifierHub> hub, int id) : hub_(std::move(hub)), id_(id) {}
  ~HubListener() override { stop(); }
  void stop() override { hub_->remove(id_); }
  void join() override {}

private:
  std::shared_ptr<ModifierHub> hub_;
  int id_;
};

std::unique_ptr<Listener> ModifierHub::listen(KeyHandlers handlers) {
  std::lock_guard lock(mutex_);
  const int id = next_id_++;
  entries_.push_back({id, std::move(handlers)});
  return std::make_unique<HubListener>(shared_from_this(), id);
}

void ModifierHub::remove(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void ModifierHub::report(Key key, bool pressed) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) {
    const auto& handler = pressed ? e.handlers.on_press : e.handlers.on_release;
    return handler && handler(key) == Listen::stop;
  });
}

// ------------------------------------------------------------------ capture

namespace {

constexpr std::uint32_t keyboard_none = 0;  // ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
constexpr std::uint32_t keyboard_exclusive = 1;  // also "true" before version 4

struct Modifiers {
  bool shift = false, ctrl = false, alt = false, alt_gr = false;
};

class Capture;

struct Surface {
  Capture* owner = nullptr;
  wl_output* output = nullptr;  // for identity only: it may be gone already
  ScreenRect rect;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wl_buffer* buffer = nullptr;
  int width = 0, height = 0;
  bool configured = false;
  bool closed = false;

  ~Surface() {
    if (layer) zwlr_layer_surface_v1_destroy(layer);
    if (surface) wl_surface_destroy(surface);
    if (buffer) wl_buffer_destroy(buffer);
  }
};

struct Event {
  enum Kind { press, release, wheel, motion } kind = wheel;
  std::uint32_t code = 0;
  ScreenPoint at;
  Surface* surface = nullptr;
  double time = 0;  // when it came in (a wheel turn: its first event)
  WheelTurn turns[2] = {};
  bool turned[2] = {false, false};

  static Event of(Kind kind, std::uint32_t code, ScreenPoint at, Surface* surface) {
    Event e;
    e.kind = kind;
    e.code = code;
    e.at = at;
    e.surface = surface;
    return e;
  }
};

// A button the user holds on the capture: passed on when it comes up, at
// the point where it went down.
struct Held {
  std::uint32_t code;
  ScreenPoint at;
};

class Capture {
public:
  Capture(MouseHandlers handlers, std::unique_ptr<PassThrough> pass,
          std::shared_ptr<ModifierHub> keys)
      : handlers_(std::move(handlers)), pass_(std::move(pass)), keys_(std::move(keys)) {}
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture();

  void setup();  // throws InputError
  // Until `stop_fd` is readable, a callback answers Listen::stop, or the
  // compositor goes away.
  void run(int stop_fd);
  // Whether run() ended because the connection to the compositor broke.
  bool lost() const { return lost_; }

private:
  static const wl_registry_listener registry_listener;
  static const wl_seat_listener seat_listener;
  static const wl_pointer_listener pointer_listener;
  static const wl_keyboard_listener keyboard_listener;
  static const zwlr_layer_surface_v1_listener layer_listener;

  void add_surface(const PlacedOutput& output);
  // A surface on each output as the compositor lists them now: outputs
  // plugged in after the start get one, those unplugged lose theirs.
  void follow_outputs();
  void start_turn();
  void report_notches(const Event& e);
  void configure(Surface& s, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
  bool roundtrip() { return wl_display_roundtrip(display_) >= 0; }
  // `e` is events_[index], copied: handling can add to the queue.
  void handle(const Event& e, std::size_t index);
  // Whether the hand holds a button on the capture once the compositor has
  // taken the events queued after events_[index] too.
  bool button_down_after(std::size_t index) const;
  void read_modifiers(Surface* surface);
  void report_modifiers();
  // Lets the input through to the window beneath for the requests `send`
  // queues, then takes it again.
  template <typename Send>
  void pass_on(Send send);
  std::vector<ScreenRect> layout() const;
  Surface* surface_of(wl_surface* surface);

  MouseHandlers handlers_;
  std::unique_ptr<PassThrough> pass_;
  std::shared_ptr<ModifierHub> keys_;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_region* empty_region_ = nullptr;
  wl_cursor_theme* cursor_theme_ = nullptr;
  wl_surface* cursor_surface_ = nullptr;
  wl_cursor_image* cursor_image_ = nullptr;
  Outputs outputs_;
  std::vector<std::unique_ptr<Surface>> surfaces_;

  // The pointer as the events so far place it.
  Surface* under_pointer_ = nullptr;
  ScreenPoint pointer_at_;
  Event wheel_;  // the turns of the frame under way
  // What a wheel without notches (a touchpad) turned short of a whole notch.
  double residue_[2] = {0, 0};

  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_mod_index_t mod_index_[4] = {XKB_MOD_INVALID, XKB_MOD_INVALID, XKB_MOD_INVALID,
                                   XKB_MOD_INVALID};
  bool keyboard_focus_ = false;
  Modifiers modifiers_;  // as the compositor last said
  Modifiers reported_;   // as the key listeners were last told

  std::vector<Event> events_;
  std::vector<Held> held_;
  // Clicks released while the hand held another button: passed on in order
  // once no button is down, since until then the compositor brings every
  // click back to the capture, whose button went down first.
  std::vector<Held> waiting_;
  // Buttons whose passed-on click came back all the same (a button pressed
  // again while it is down can only be that): its press and release go.
  std::vector<std::uint32_t> echoes_;
  // Outputs whose surface the compositor closed: not tried again while they last.
  std::vector<wl_output*> refused_;
  bool ending_ = false;
  bool lost_ = false;
};

const wl_registry_listener Capture::registry_listener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      auto* c = static_cast<Capture*>(data);
      const std::string_view which = interface;
      auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
      };
      if (which == wl_compositor_interface.name && !c->compositor_) {
        c->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
      } else if (which == wl_shm_interface.name && !c->shm_) {
        c->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
      } else if (which == zwlr_layer_shell_v1_interface.name && !c->layer_shell_) {
        c->layer_shell_ = static_cast<zwlr_layer_shell_v1*>(
            bind(&zwlr_layer_shell_v1_interface, 4));
      } else if (which == wl_seat_interface.name && !c->seat_) {
        // Version 5 brings the pointer's frames and wheel notches.
        c->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 7));
        wl_seat_add_listener(c->seat_, &seat_listener, c);
      } else if (!c->outputs_.add_global(registry, name, which, version)) {
        c->pass_->bind(registry, name, which, version);
      }
    },
    [](void* data, wl_registry*, uint32_t name) {
      auto* c = static_cast<Capture*>(data);
      // The surface goes with its output at once: a later output may come
      // with the same address.
      const std::vector<PlacedOutput> before = c->outputs_.placed();
      c->outputs_.remove_global(name);
      const std::vector<PlacedOutput> after = c->outputs_.placed();
      for (const PlacedOutput& o : before) {
        if (std::any_of(after.begin(), after.end(),
                        [&](const PlacedOutput& a) { return a.output == o.output; }))
          continue;
        for (auto& s : c->surfaces_)
          if (s->output == o.output) s->closed = true;
      }
    },
};

const wl_seat_listener Capture::seat_listener = {
    [](void* data, wl_seat* seat, uint32_t capabilities) {
      auto* c = static_cast<Capture*>(data);
      // A seat that loses its last mouse loses its pointer; the one it gets
      // with the next is a new one.
      if (!(capabilities & WL_SEAT_CAPABILITY_POINTER) && c->pointer_) {
        if (wl_pointer_get_version(c->pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
          wl_pointer_release(c->pointer_);
        else
          wl_pointer_destroy(c->pointer_);
        c->pointer_ = nullptr;
        c->under_pointer_ = nullptr;
      }
      if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && c->keyboard_) {
        if (wl_keyboard_get_version(c->keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
          wl_keyboard_release(c->keyboard_);
        else
          wl_keyboard_destroy(c->keyboard_);
        c->keyboard_ = nullptr;
        c->keyboard_focus_ = false;
      }
      if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !c->pointer_) {
        c->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c->pointer_, &pointer_listener, c);
      }
      if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !c->keyboard_) {
        c->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(c->keyboard_, &keyboard_listener, c);
      }
    },
    [](void*, wl_seat*, const char*) {},
};

namespace {

template <typename... Args>
void ignore(void*, Args...) {}

}  // namespace

const wl_pointer_listener Capture::pointer_listener = {
    // enter
    [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t sx,
       wl_fixed_t sy) {
      auto* c = static_cast<Capture*>(data);
      c->under_pointer_ = c->surface_of(surface);
      if (c->under_pointer_)
        c->pointer_at_ = {c->under_pointer_->rect.x + wl_fixed_to_int(sx),
                          c->under_pointer_->rect.y + wl_fixed_to_int(sy)};
      // A surface that sets no cursor leaves it to the compositor, which
      // may hide it.
      if (c->cursor_image_)
        wl_pointer_set_cursor(pointer, serial, c->cursor_surface_,
                              static_cast<int32_t>(c->cursor_image_->hotspot_x),
                              static_cast<int32_t>(c->cursor_image_->hotspot_y));
    },
    // leave
    [](void* data, wl_pointer*, uint32_t, wl_surface*) {
      static_cast<Capture*>(data)->under_pointer_ = nullptr;
    },
    // motion
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) {
      auto* c = static_cast<Capture*>(data);
      if (!c->under_pointer_) return;
      c->pointer_at_ = {c->under_pointer_->rect.x + wl_fixed_to_int(sx),
                        c->under_pointer_->rect.y + wl_fixed_to_int(sy)};
      if (c->handlers_.on_move)
        c->events_.push_back(Event::of(Event::motion, 0, c->pointer_at_, nullptr));
    },
    // button
    [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
      auto* c = static_cast<Capture*>(data);
      c->events_.push_back(
          Event::of(state == WL_POINTER_BUTTON_STATE_PRESSED ? Event::press : Event::release,
                    button, c->pointer_at_, c->under_pointer_));
      // Read now: the press is handled after the round trips that reading
      // the modifiers and passing the last click on take.
      c->events_.back().time = now();
    },
    // axis
    [](void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
      auto* c = static_cast<Capture*>(data);
      if (axis > 1) return;
      c->start_turn();
      c->wheel_.turns[axis].axis = axis;
      c->wheel_.turns[axis].value += value;
      c->wheel_.turned[axis] = true;
    },
    // frame: a wheel turn is passed on whole
    [](void* data, wl_pointer*) {
      auto* c = static_cast<Capture*>(data);
      if (!c->wheel_.turned[0] && !c->wheel_.turned[1]) return;
      c->wheel_.kind = Event::wheel;
      c->wheel_.at = c->pointer_at_;
      c->events_.push_back(c->wheel_);
      c->wheel_ = Event{};
    },
    // axis_source
    [](void* data, wl_pointer*, uint32_t source) {
      auto* c = static_cast<Capture*>(data);
      c->start_turn();
      for (WheelTurn& t : c->wheel_.turns) {
        t.source = source;
        t.has_source = true;
      }
    },
    // axis_stop
    ignore<wl_pointer*, uint32_t, uint32_t>,
    // axis_discrete
    [](void* data, wl_pointer*, uint32_t axis, int32_t discrete) {
      auto* c = static_cast<Capture*>(data);
      c->start_turn();
      if (axis <= 1) c->wheel_.turns[axis].discrete += discrete;
    },
#ifdef WL_POINTER_AXIS_VALUE120_SINCE_VERSION
    // axis_value120: not sent below version 8
    ignore<wl_pointer*, uint32_t, int32_t>,
#endif
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    // axis_relative_direction (wayland 1.23): not sent below version 9
    ignore<wl_pointer*, uint32_t, uint32_t>,
#endif
};

const wl_keyboard_listener Capture::keyboard_listener = {
    // keymap: only to know which bits of the modifier masks are which
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
      auto* c = static_cast<Capture*>(data);
      if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        ::close(fd);
        return;
      }
      void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      ::close(fd);
      if (text == MAP_FAILED) return;
      if (!c->xkb_) c->xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
      xkb_keymap* keymap = c->xkb_ ? xkb_keymap_new_from_buffer(
                                         c->xkb_, static_cast<const char*>(text), size - 1,
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                   : nullptr;
      ::munmap(text, size);
      if (!keymap) return;
      if (c->keymap_) xkb_keymap_unref(c->keymap_);
      c->keymap_ = keymap;
      // AltGr is Mod5 (ISO_Level3_Shift) in the usual layouts.
      const char* names[4] = {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT, "Mod5"};
      for (int i = 0; i < 4; ++i) c->mod_index_[i] = xkb_keymap_mod_get_index(keymap, names[i]);
    },
    // enter
    [](void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
      static_cast<Capture*>(data)->keyboard_focus_ = true;
    },
    // leave
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
      static_cast<Capture*>(data)->keyboard_focus_ = false;
    },
    // key: which key it was never leaves here
    ignore<wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t>,
    // modifiers; a locked modifier (Caps Lock) is not held
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t,
       uint32_t) {
      auto* c = static_cast<Capture*>(data);
      const uint32_t held = depressed | latched;
      auto is_held = [&](int i) {
        return c->mod_index_[i] != XKB_MOD_INVALID && c->mod_index_[i] < 32 &&
               (held & (1u << c->mod_index_[i]));
      };
      c->modifiers_ = {is_held(0), is_held(1), is_held(2), is_held(3)};
    },
    // repeat_info
    ignore<wl_keyboard*, int32_t, int32_t>,
};

const zwlr_layer_surface_v1_listener Capture::layer_listener = {
    [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
      auto* s = static_cast<Surface*>(data);
      s->owner->configure(*s, serial, width, height);
    },
    // closed: its output went away
    [](void* data, zwlr_layer_surface_v1*) { static_cast<Surface*>(data)->closed = true; },
};

Capture::~Capture() {
  surfaces_.clear();
  if (empty_region_) wl_region_destroy(empty_region_);
  if (cursor_surface_) wl_surface_destroy(cursor_surface_);
  if (cursor_theme_) wl_cursor_theme_destroy(cursor_theme_);
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  pass_.reset();
  if (seat_) wl_seat_destroy(seat_);
  if (layer_shell_) zwlr_layer_shell_v1_destroy(layer_shell_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  outputs_.clear();
  if (registry_) wl_registry_destroy(registry_);
  if (display_) wl_display_disconnect(display_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
}

Surface* Capture::surface_of(wl_surface* surface) {
  for (auto& s : surfaces_)
    if (s->surface == surface) return s.get();
  return nullptr;
}

std::vector<ScreenRect> Capture::layout() const { return outputs_.rects(); }

void Capture::setup() {
  display_ = wl_display_connect(nullptr);
  if (!display_)
    throw InputError(
        "Cannot record: Tumblewick cannot reach the Wayland compositor (WAYLAND_DISPLAY is "
        "not set, or nothing answers on it).");
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registry_listener, this);
  // The globals, then the outputs' and the seat's first events.
  if (!roundtrip() || !roundtrip())
    throw InputError("Cannot record: the Wayland compositor closed the connection.");
  if (!layer_shell_)
    throw InputError(
        "Cannot record: this Wayland desktop offers no layer shell (zwlr_layer_shell_v1).");
  if (!compositor_ || !shm_ || !seat_)
    throw InputError("Cannot record: this Wayland desktop offers no pointer to watch.");
  std::string why_not;
  if (!pass_->start(display_, seat_, why_not)) throw InputError("Cannot record: " + why_not);
  // A seat with no mouse (a headless desktop) has a pointer once the
  // injector's own device is there.
  if (!pointer_ && !roundtrip())
    throw InputError("Cannot record: the Wayland compositor closed the connection.");
  if (!pointer_)
    throw InputError("Cannot record: this Wayland desktop offers no pointer to watch.");

  empty_region_ = wl_compositor_create_region(compositor_);
  // The user's cursor theme, as the other applications show it.
  const char* theme = std::getenv("XCURSOR_THEME");
  const char* size_text = std::getenv("XCURSOR_SIZE");
  const int size = size_text && std::atoi(size_text) > 0 ? std::atoi(size_text) : 24;
  cursor_theme_ = wl_cursor_theme_load(theme, size, shm_);
  if (cursor_theme_) {
    wl_cursor* cursor = wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr");
    if (!cursor) cursor = wl_cursor_theme_get_cursor(cursor_theme_, "default");
    if (cursor && cursor->image_count > 0) {
      cursor_image_ = cursor->images[0];
      cursor_surface_ = wl_compositor_create_surface(compositor_);
      wl_surface_attach(cursor_surface_, wl_cursor_image_get_buffer(cursor_image_), 0, 0);
      wl_surface_commit(cursor_surface_);
    }
  }

  const std::vector<PlacedOutput> placed = outputs_.placed();
  if (placed.empty()) throw InputError("Cannot record: the Wayland compositor reports no output.");
  for (const PlacedOutput& o : placed) add_surface(o);
  // The configures, each answered with a buffer; then the compositor has
  // every surface in place.
  if (!roundtrip() || !roundtrip())
    throw InputError("Cannot record: the Wayland compositor closed the connection.");
  for (const auto& s : surfaces_)
    if (!s->configured || !s->buffer)
      throw InputError("Cannot record: the Wayland compositor did not place the capture layer.");
}

void Capture::add_surface(const PlacedOutput& output) {
  auto s = std::make_unique<Surface>();
  s->owner = this;
  s->output = output.output;
  s->rect = output.rect;
  s->surface = wl_compositor_create_surface(compositor_);
  s->layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell_, s->surface, output.output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                   "tumblewick-capture");
  zwlr_layer_surface_v1_add_listener(s->layer, &layer_listener, s.get());
  zwlr_layer_surface_v1_set_anchor(
      s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
  // Over the panels too: other surfaces' exclusive zones do not move it.
  zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer, keyboard_none);
  wl_surface_commit(s->surface);
  surfaces_.push_back(std::move(s));
}

void Capture::configure(Surface& s, std::uint32_t serial, std::uint32_t width,
                        std::uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(s.layer, serial);
  if (width == 0 || height == 0) {
    width = static_cast<std::uint32_t>(s.rect.width);
    height = static_cast<std::uint32_t>(s.rect.height);
  }
  s.configured = true;
  if (!s.buffer || s.width != static_cast<int>(width) || s.height != static_cast<int>(height)) {
    // Fully transparent: zeros in ARGB8888. memfd pages read as zeros.
    const std::size_t stride = std::size_t{width} * 4;
    const std::size_t bytes = stride * height;
    const int fd = memfd_create("tumblewick-capture", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
      if (fd >= 0) ::close(fd);
      return;  // setup() finds no buffer and says so
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
    ::close(fd);
    if (s.buffer) wl_buffer_destroy(s.buffer);
    s.buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width),
                                         static_cast<int32_t>(height), static_cast<int32_t>(stride),
                                         WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
  }
  wl_surface_attach(s.surface, s.buffer, 0, 0);
  wl_surface_damage(s.surface, 0, 0, s.width, s.height);
  wl_surface_commit(s.surface);
}

void Capture::run(int stop_fd) {
  // Each way out that is no stop means the connection broke.
  lost_ = true;
  while (!ending_) {
    while (wl_display_prepare_read(display_) != 0)
      if (wl_display_dispatch_pending(display_) < 0) return;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      return;
    }
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      wl_display_cancel_read(display_);
      return;
    }
    if (fds[1].revents) {
      wl_display_cancel_read(display_);
      lost_ = false;
      return;
    }
    if (fds[0].revents) {
      if (wl_display_read_events(display_) < 0) return;
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) return;
    // Handling one event can bring more (the round trips): they queue behind.
    for (std::size_t i = 0; i < events_.size() && !ending_; ++i) handle(Event(events_[i]), i);
    events_.clear();
    follow_outputs();
    // A round trip under way when the connection broke leaves its error here.
    if (wl_display_get_error(display_) != 0) return;
  }
  lost_ = false;
}

void Capture::follow_outputs() {
  const std::vector<PlacedOutput> placed = outputs_.placed();
  auto is_placed = [&](wl_output* output) {
    return std::any_of(placed.begin(), placed.end(),
                       [&](const PlacedOutput& o) { return o.output == output; });
  };
  // An output that is gone may come back at the same address as a new one.
  std::erase_if(refused_, [&](wl_output* output) { return !is_placed(output); });
  std::erase_if(surfaces_, [&](const auto& s) {
    if (!s->closed) return false;
    if (is_placed(s->output)) refused_.push_back(s->output);
    if (under_pointer_ == s.get()) under_pointer_ = nullptr;
    return true;
  });
  for (const PlacedOutput& o : placed) {
    const auto on = std::find_if(surfaces_.begin(), surfaces_.end(),
                                 [&](const auto& s) { return s->output == o.output; });
    if (on != surfaces_.end())
      (*on)->rect = o.rect;  // the output may have moved
    else if (std::find(refused_.begin(), refused_.end(), o.output) == refused_.end())
      add_surface(o);  // its configure brings the buffer
  }
}

void Capture::read_modifiers(Surface* surface) {
  // With the keyboard, the modifiers sent so far are the ones held at the
  // press: KWin hands the layer the keyboard with each click, its focus and
  // modifiers ahead of the button. A round trip here would only make the
  // press's time late by as long as the compositor takes to answer.
  if (!keyboard_ || keyboard_focus_) return;
  // The first click's focus comes in right behind the press.
  roundtrip();
  if (keyboard_focus_ || !surface) return;
  // sway does not: the surface takes the keyboard for the one moment it
  // needs to be told the modifiers, and gives it back.
  zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, keyboard_exclusive);
  wl_surface_commit(surface->surface);
  roundtrip();
  zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, keyboard_none);
  wl_surface_commit(surface->surface);
  wl_display_flush(display_);
}

void Capture::report_modifiers() {
  if (!keys_) return;
  const std::pair<bool Modifiers::*, Key> families[] = {{&Modifiers::shift, Key::shift},
                                                        {&Modifiers::ctrl, Key::ctrl},
                                                        {&Modifiers::alt, Key::alt},
                                                        {&Modifiers::alt_gr, Key::alt_gr}};
  for (auto [member, key] : families) {
    if (modifiers_.*member == reported_.*member) continue;
    reported_.*member = modifiers_.*member;
    keys_->report(key, modifiers_.*member);
  }
}

template <typename Send>
void Capture::pass_on(Send send) {
  for (auto& s : surfaces_) {
    wl_surface_set_input_region(s->surface, empty_region_);
    wl_surface_commit(s->surface);
  }
  send();
  for (auto& s : surfaces_) {
    wl_surface_set_input_region(s->surface, nullptr);
    wl_surface_commit(s->surface);
  }
  roundtrip();
}

bool Capture::button_down_after(std::size_t index) const {
  std::vector<std::uint32_t> down;
  for (const Held& h : held_) down.push_back(h.code);
  for (std::size_t i = index + 1; i < events_.size(); ++i) {
    const Event& e = events_[i];
    if (e.kind == Event::press) down.push_back(e.code);
    if (e.kind != Event::release) continue;
    if (const auto it = std::find(down.begin(), down.end(), e.code); it != down.end())
      down.erase(it);
  }
  return !down.empty();
}

void Capture::handle(const Event& e, std::size_t index) {
  switch (e.kind) {
    case Event::press: {
      const bool again = std::any_of(held_.begin(), held_.end(),
                                     [&](const Held& h) { return h.code == e.code; });
      if (again) {
        echoes_.push_back(e.code);
        break;
      }
      held_.push_back({e.code, e.at});
      read_modifiers(e.surface);
      report_modifiers();
      if (handlers_.on_click &&
          handlers_.on_click(e.at.x, e.at.y, button_of_evdev(static_cast<int>(e.code)), true,
                             e.time) == Listen::stop)
        ending_ = true;
      break;
    }
    case Event::release: {
      if (const auto echo = std::find(echoes_.begin(), echoes_.end(), e.code);
          echo != echoes_.end()) {
        echoes_.erase(echo);
        break;
      }
      const auto held = std::find_if(held_.begin(), held_.end(),
                                     [&](const Held& h) { return h.code == e.code; });
      if (handlers_.on_click &&
          handlers_.on_click(e.at.x, e.at.y, button_of_evdev(static_cast<int>(e.code)), false,
                             e.time) == Listen::stop)
        ending_ = true;
      // A button that went down before the capture was there is the
      // window's beneath already, release and all.
      if (held == held_.end()) break;
      waiting_.push_back(*held);
      held_.erase(held);
      if (button_down_after(index)) break;
      pass_on([&] {
        for (const Held& click : waiting_) pass_->click(click.at, layout(), click.code);
      });
      waiting_.clear();
      break;
    }
    case Event::wheel:
      report_notches(e);
      pass_on([&] {
        pass_->move(e.at, layout());
        for (int axis = 0; axis < 2; ++axis)
          if (e.turned[axis]) pass_->wheel(e.turns[axis]);
      });
      break;
    case Event::motion:
      if (handlers_.on_move(e.at.x, e.at.y) == Listen::stop) ending_ = true;
      break;
  }
}

void Capture::start_turn() {
  if (wheel_.time == 0) wheel_.time = now();
}

void Capture::report_notches(const Event& e) {
  // A touchpad turns without notches: a notch is counted for each 15 units
  // of scrolling, as a mouse wheel's notch is 15 in libinput's terms.
  constexpr double notch_units = 15.0;
  const ScrollDirection backward[2] = {ScrollDirection::up, ScrollDirection::left};
  const ScrollDirection forward[2] = {ScrollDirection::down, ScrollDirection::right};
  for (int axis = 0; axis < 2; ++axis) {
    if (!e.turned[axis]) continue;
    const WheelTurn& turn = e.turns[axis];
    int notches = turn.discrete;
    if (notches == 0) {
      residue_[axis] += wl_fixed_to_double(turn.value);
      notches = static_cast<int>(residue_[axis] / notch_units);
      residue_[axis] -= notches * notch_units;
    }
    if (!handlers_.on_scroll) continue;
    const ScrollDirection direction = notches < 0 ? backward[axis] : forward[axis];
    for (int n = std::abs(notches); n > 0 && !ending_; --n)
      if (handlers_.on_scroll(e.at.x, e.at.y, direction, e.time) == Listen::stop) ending_ = true;
  }
}

// The capture on a thread of its own.
class CaptureListener final : public Listener {
public:
  CaptureListener() : stop_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~CaptureListener() override {
    stop();
    join();
    if (stop_fd_ >= 0) ::close(stop_fd_);
  }

  void begin(MouseHandlers handlers, std::unique_ptr<PassThrough> pass,
             std::shared_ptr<ModifierHub> keys) {
    if (stop_fd_ < 0)
      throw InputError(std::string("Cannot record: eventfd failed (") + std::strerror(errno) +
                       ").");
    std::promise<void> live;
    std::future<void> started = live.get_future();
    thread_ = std::thread([this, handlers = std::move(handlers), pass = std::move(pass),
                           keys = std::move(keys), live = std::move(live)]() mutable {
      Capture capture(std::move(handlers), std::move(pass), std::move(keys));
      try {
        capture.setup();
      } catch (...) {
        live.set_exception(std::current_exception());
        return;
      }
      live.set_value();
      capture.run(stop_fd_);
      if (capture.lost())
        report_input_lost(
            "The Wayland compositor went away (its connection closed), so the recording stopped.");
    });
    try {
      started.get();
    } catch (...) {
      thread_.join();
      throw;
    }
  }
  void stop() override {
    const std::uint64_t one = 1;
    if (stop_fd_ >= 0) [[maybe_unused]]
      auto written = ::write(stop_fd_, &one, sizeof one);
  }
  void join() override {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

private:
  int stop_fd_;
  std::thread thread_;
};

}  // namespace

bool capture_offered(const char* injector_interface) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  struct Seen {
    const char* injector;
    bool layer_shell = false;
    bool injector_seen = false;
  } seen{injector_interface};
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        auto* s = static_cast<Seen*>(data);
        const std::string_view which = interface;
        if (which == zwlr_layer_shell_v1_interface.name) s->layer_shell = true;
        if (which == s->injector) s->injector_seen = true;
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &listener, &seen);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && seen.layer_shell && seen.injector_seen;
}

std::unique_ptr<Listener> listen_through_capture(MouseHandlers handlers,
                                                 std::unique_ptr<PassThrough> pass,
                                                 std::shared_ptr<ModifierHub> keys) {
  auto listener = std::make_unique<CaptureListener>();
  listener->begin(std::move(handlers), std::move(pass), std::move(keys));
  return listener;
}

}  // namespace platform::wayland
